#pragma once

#include <QWidget>

#include "ui/kit/window_context.h"

namespace glimra {

class AppState;
class GlimToggle;
class PackButton;
class ResetButton;
class SheetSliderRow;
class UndoManager;

// The "Auto-Pack Sheet" section's content: the two pack buttons and the packing settings the
// packer uses (gap, margin, largest size, rotation), each with its reset.
class AutoPackControls : public QWidget {
  Q_OBJECT

 public:
  explicit AutoPackControls(const WindowContext& edit, QWidget* parent = nullptr);

  void refresh();

  PackButton* packButton() const { return pack_; }
  PackButton* shuffleButton() const { return shuffle_; }
  SheetSliderRow* gapRow() const { return gap_; }
  SheetSliderRow* marginRow() const { return margin_; }
  SheetSliderRow* maxSizeRow() const { return maxSize_; }
  GlimToggle* rotationToggle() const { return rotation_; }
  ResetButton* rotationReset() const { return rotationReset_; }

 private:
  AppState& state_;
  UndoManager& undoManager_;
  PackButton* pack_;
  PackButton* shuffle_;
  SheetSliderRow* gap_;
  SheetSliderRow* margin_;
  SheetSliderRow* maxSize_;
  GlimToggle* rotation_;
  ResetButton* rotationReset_;
};

}  // namespace glimra
