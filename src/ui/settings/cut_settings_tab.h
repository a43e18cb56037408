/*
 * Declares a widget that edits cutting defaults held elsewhere: it keeps pointers to its controls
 * and no copy of the values. The accessors hand out those controls, which remain the tab's.
 */
#pragma once

#include <QWidget>
#include <memory>

class QPushButton;

namespace glimra {

class AppState;
class GlimPicker;
class GlimSlider;
class GlimToggle;
class DefaultKnifePressureGuard;
class NumField;
class RefreshOnce;
class SetRow;

// The Cut tab: what new stickers and new sheets start with. A knife-pressure drag must pass
// the high-pressure warning when it is released.
class CutSettingsTab : public QWidget {
  Q_OBJECT

 public:
  explicit CutSettingsTab(AppState& state, QWidget* parent = nullptr);
  ~CutSettingsTab() override;

  GlimSlider* kissPressureSlider() const { return kiss_; }
  GlimSlider* perfPressureSlider() const { return perf_; }
  SetRow* kissPressureRow() const { return kissRow_; }
  NumField* cutMarginField() const { return margin_; }
  NumField* dashLengthField() const { return dashLength_; }
  NumField* dashSpacingField() const { return dashSpacing_; }
  QPushButton* resetButton() const { return reset_; }

  // Reads the stored defaults into the controls again; a pressure slider that is being dragged
  // keeps its value.
  void refresh();

 private:
  AppState& state_;
  RefreshOnce* refresh_;
  std::unique_ptr<DefaultKnifePressureGuard> kissGuard_;
  std::unique_ptr<DefaultKnifePressureGuard> perfGuard_;
  GlimPicker* cutType_;
  GlimToggle* peelTab_;
  GlimToggle* singleOutline_;
  NumField* margin_;
  // Must stay ahead of kissRow_, which takes this pointer while the members are being initialised.
  // The same holds for perf_ and perfRow_.
  GlimSlider* kiss_;
  SetRow* kissRow_;
  GlimSlider* perf_;
  SetRow* perfRow_;
  NumField* dashLength_;
  NumField* dashSpacing_;
  QPushButton* reset_;
};

}  // namespace glimra
