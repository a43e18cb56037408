#pragma once

#include <QColor>
#include <QSizeF>
#include <QWidget>
#include <vector>

#include "platform/clock.h"
#include "ui/kit/color.h"

class QPainter;

namespace glimra {

class ProgressFrameClock;

// One paper chip of the confetti: everything about it follows from its index by a fixed
// integer hash, so every run draws the same pattern.
struct ChipSeed {
  int index = 0;
  double w = 0;
  double h = 0;
  Color color;  // a theme colour, resolved for the look the chip is drawn in
  double xSeed = 0;
  double driftAmp = 0;
  double driftRate = 0;
  double fallRate = 0;
  double spinRate = 0;
  double phase = 0;
  double phase2 = 0;
  double phase3 = 0;
  double jitterAmp = 0;
  double jitterRate = 0;
  double flutterAmp = 0;
  double flutterRate = 0;
  double yOffset = 0;

  friend bool operator==(const ChipSeed&, const ChipSeed&) = default;
};

// Where a chip is at time t in a canvas of `size`: its centre and its angle in radians.
struct ChipPose {
  double x = 0;
  double y = 0;
  double angle = 0;
};

// The falling confetti over the whole window once a print job is done: 600 chips whose
// positions are closed formulas of the time since the view appeared, so it keeps no state
// from frame to frame. It takes no mouse input.
class ConfettiCanvas : public QWidget {
  Q_OBJECT

 public:
  static constexpr int chipCount = 600;

  ConfettiCanvas(ProgressFrameClock& frames, QWidget* parent = nullptr);

  static ChipSeed makeChip(int index);
  static ChipPose pose(const ChipSeed& chip, QSizeF size, double t);
  // All chips in index order, later ones over earlier ones, in the colours of `appearance`.
  static void drawChips(QPainter& painter, const std::vector<ChipSeed>& chips, QSizeF size,
                        double t, Appearance appearance);

  const std::vector<ChipSeed>& chips() const { return chips_; }
  // Seconds since the view was last shown.
  double elapsed() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  ProgressFrameClock& frames_;
  std::vector<ChipSeed> chips_;
  Clock::TimePoint startDate_;
};

}  // namespace glimra
