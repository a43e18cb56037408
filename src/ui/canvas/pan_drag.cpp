/*
 * Measures a drag from its press and latches the distances it has reached, so moving back towards
 * the start does not make it a tap again.
 */
#include "ui/canvas/pan_drag.h"

#include <cmath>

namespace glimra {
namespace {

constexpr double kTapSlop = 4;
constexpr double kPanMinimumDistance = 10;

Size sizeOf(QPointF p) {
  return {p.x(), p.y()};
}

}  // namespace

Size PanDrag::moved(QPointF position, bool shiftMayPan, bool panArmed) {
  const QPointF offset = translation(position);
  const double distance = std::hypot(offset.x(), offset.y());
  if (distance >= kTapSlop) wandered_ = true;
  if (distance >= kPanMinimumDistance) {
    farEnough_ = true;
    // A move of 6 by 8 measures exactly 10 and counts; letting go of Shift later keeps the pan.
    if (shiftMayPan) shiftPan_ = true;
  }
  return pans(panArmed) ? sizeOf(offset) : Size{};
}

std::optional<Size> PanDrag::released(QPointF position, bool panArmed) const {
  if (!pans(panArmed)) return std::nullopt;
  return sizeOf(translation(position));
}

}  // namespace glimra
