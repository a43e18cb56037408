#pragma once

#include <QObject>
#include <functional>

#include "ui/inspector/inspector_row.h"
#include "ui/kit/color.h"
#include "ui/kit/slider_math.h"

namespace glimra {

class InspectorSlider;
class ResetButton;

// A row of the sheet panel: a label, an InspectorSlider and a reset button. The slider moves
// by dragging, by its keys while it holds the focus, or by typing into its field, each an edit
// with a start and an end; the wheel always scrolls the pane.
class SheetSliderRow : public InspectorRow {
  Q_OBJECT

 public:
  struct Setup {
    QString label;
    ValueRange range;
    QString unit;
    QString format;
    Color tint;
    QString tooltip;
  };

  explicit SheetSliderRow(const Setup& setup, QWidget* parent = nullptr);

  InspectorSlider* slider() const { return slider_; }
  ResetButton* resetButton() const { return reset_; }
  // A value from the model; skipped while the user holds the slider.
  void showValue(double value);

 private:
  InspectorSlider* slider_;
  ResetButton* reset_;
};

}  // namespace glimra
