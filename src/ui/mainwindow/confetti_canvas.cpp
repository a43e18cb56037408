/*
 * Paints falling paper chips as a pure function of time. The constructor derives the fixed traits
 * of each chip from its index; on each tick of the frame clock a visible canvas asks for a
 * repaint, which computes every pose afresh from the seconds since the last show event. Late or
 * dropped frames therefore never change a chip's path.
 */
#include "ui/mainwindow/confetti_canvas.h"

#include <QPainter>
#include <QPolygonF>
#include <array>
#include <cmath>
#include <numbers>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;

const std::array<Color, 9>& chipPalette() {
  static const std::array<Color, 9> colors{
      Color::signalGreen(), Color::cmyMagenta(), Color::cmyIndigo(),
      Color::cmyViolet(),   Color::signalRed(),  Color::signalOrange(),
      Color::cmyYellow(),   Color::cmyCyan(),    Color::signalLime()};
  return colors;
}

}  // namespace

ConfettiCanvas::ConfettiCanvas(ProgressFrameClock& frames, QWidget* parent)
    : QWidget(parent), frames_(frames), startDate_(frames.now()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  chips_.reserve(chipCount);
  for (int i = 0; i < chipCount; ++i) chips_.push_back(makeChip(i));
  // A hidden canvas ignores the ticks; nothing is lost, since poses depend on the time alone.
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (isVisible()) update();
  });
}

ChipSeed ConfettiCanvas::makeChip(int index) {
  // Gives a fraction from 0 up to but not including 1, for an index that is not negative. For
  // index 0 the first is 49297 / 233280, about 0.211, and the last three are 0, so that chip is 6
  // wide and falls at 90 pixels a second.
  const auto hash = [index](std::int64_t k, std::int64_t c) {
    return static_cast<double>((index * k + c) % 233280) / 233280.0;
  };
  const double u1 = hash(9301, 49297);
  const double u2 = hash(15401, 22003);
  const double u3 = hash(31337, 2713);
  const double u4 = hash(19937, 991);
  const double u5 = hash(12553, 0);
  const double u6 = hash(4817, 0);
  const double u7 = hash(7919, 0);
  // Some traits share a fraction and so go together: wider chips fall faster, and chips further
  // right are taller and have a more negative offset.
  ChipSeed chip;
  chip.index = index;
  chip.w = 12 * u7 + 6;
  chip.h = 6 * u1 + 2;
  chip.color = chipPalette()[static_cast<std::size_t>(index % 9)];
  chip.xSeed = u1;
  chip.driftAmp = 18 * u6 + 10;
  chip.driftRate = 0.85 * u5 + 0.45;
  chip.fallRate = 130 * u7 + 90;
  chip.spinRate = (u6 - 0.5) * 5;
  chip.phase = twoPi * u5;
  chip.phase2 = twoPi * u2;
  chip.phase3 = twoPi * u4;
  chip.jitterAmp = 8 * u2 + 2;
  chip.jitterRate = 1.15 * u4 + 0.55;
  chip.flutterAmp = 2.5 * u3 + 0.5;
  chip.flutterRate = 3.2 * u2 + 1.6;
  chip.yOffset = -1100 * u1 - 80;
  return chip;
}

ChipPose ConfettiCanvas::pose(const ChipSeed& chip, QSizeF size, double t) {
  const double height = size.height() + 80;
  ChipPose pose;
  // The chip sways about a fixed column. The four waves add up to at most about 35 pixels, so x
  // needs no wrapping.
  pose.x = size.width() * chip.xSeed + chip.driftAmp * std::sin(chip.driftRate * t + chip.phase) +
           0.35 * chip.jitterAmp * std::sin(chip.jitterRate * t + chip.phase2) +
           0.28 * chip.jitterAmp * std::sin((chip.index % 17) + chip.phase3 + 0.38 * t) +
           0.25 * chip.flutterAmp * std::sin(chip.flutterRate * t + chip.phase3);
  double y = std::fmod(chip.fallRate * t + chip.yOffset, height);
  // fmod keeps the sign of a negative start, so one height is added. In a canvas 800 high the
  // cycle is 880, and chip 0 starts at about -312 and appears at 568: the canvas is filled from
  // the first frame. The extra 80 lets a chip sink out of sight before it returns to the top.
  if (y < 0) y += height;
  pose.y = y;
  pose.angle = chip.spinRate * t + chip.phase;
  return pose;
}

void ConfettiCanvas::drawChips(QPainter& painter, const std::vector<ChipSeed>& chips, QSizeF size,
                               double t, Appearance appearance) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The corners are turned by hand: no painter state changes per chip beyond its brush.
  std::array<QPointF, 4> corners;
  for (const ChipSeed& chip : chips) {
    const ChipPose p = pose(chip, size, t);
    const double c = std::cos(p.angle);
    const double s = std::sin(p.angle);
    const double hw = chip.w / 2;
    const double hh = chip.h / 2;
    const std::array<QPointF, 4> local{QPointF(-hw, -hh), QPointF(hw, -hh), QPointF(hw, hh),
                                       QPointF(-hw, hh)};
    for (std::size_t i = 0; i < 4; ++i) {
      // A plain rotation of the corner about the chip's centre, then a shift to its place.
      corners[i] = QPointF(p.x + local[i].x() * c - local[i].y() * s,
                           p.y + local[i].x() * s + local[i].y() * c);
    }
    painter.setBrush(chip.color.resolved(appearance));
    painter.drawConvexPolygon(corners.data(), 4);
  }
  painter.restore();
}

double ConfettiCanvas::elapsed() const {
  return std::chrono::duration<double>(frames_.now() - startDate_).count();
}

void ConfettiCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawChips(painter, chips_, QSizeF(size()), elapsed(), appearanceOf(*this));
}

void ConfettiCanvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each show event starts the fall again from time zero.
  startDate_ = frames_.now();
}

}  // namespace glimra
