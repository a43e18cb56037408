#pragma once

#include <QWidget>

#include "ui/inspector/knife_pressure_guard.h"

namespace glimra {

class AppState;
class SheetSliderRow;

// The "Cut Pressure" section's content: kiss-cut and perforation pressures, the dash length
// and spacing, each with its reset. A pressure drag passes the high-pressure warning.
class CutPressureControls : public QWidget {
  Q_OBJECT

 public:
  explicit CutPressureControls(AppState& state, QWidget* parent = nullptr);

  void refresh();

  SheetSliderRow* kissRow() const { return kiss_; }
  SheetSliderRow* perfRow() const { return perf_; }
  SheetSliderRow* dashLengthRow() const { return dashLength_; }
  SheetSliderRow* dashSpacingRow() const { return dashSpacing_; }
  KnifePressureGuard& guard() { return guard_; }

 private:
  AppState& state_;
  KnifePressureGuard guard_;
  SheetSliderRow* kiss_;
  SheetSliderRow* perf_;
  SheetSliderRow* dashLength_;
  SheetSliderRow* dashSpacing_;
};

}  // namespace glimra
