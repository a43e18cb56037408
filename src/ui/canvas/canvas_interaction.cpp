/*
 * Keeps the gesture state in one record and emits a signal after each change made through its
 * update function. The functions that end a gesture clear several fields within one such change,
 * so listeners see them cleared together.
 */
#include "ui/canvas/canvas_interaction.h"

#include <algorithm>
#include <cmath>

namespace glimra {

void CanvasInteraction::update(const std::function<void(Fields&)>& change) {
  // The signal follows the callback, so listeners read the finished state. It is emitted even when
  // the callback altered nothing.
  change(fields_);
  emit changed();
}

void CanvasInteraction::endDrag() {
  update([](Fields& f) {
    f.dragID.reset();
    f.snapGuides.clear();
  });
}

void CanvasInteraction::endResize() {
  update([](Fields& f) {
    f.resizingID.reset();
    f.resizingHandle.reset();
  });
}

void CanvasInteraction::resetPathDrag() {
  update([](Fields& f) {
    f.pathDragTarget.reset();
    f.pathDragPreSnapshot.reset();
    f.pathDragOriginNorm.reset();
    f.pathMultiDragOriginNorm.reset();
    f.pathMultiDragNodeSnapshots.reset();
    f.pathBBoxPivotScreen.reset();
    f.pathBBoxStartDistance.reset();
    f.pathBBoxStartAngle.reset();
    f.pathBBoxStartCursor.reset();
    // This returns to its default of true, so one drag's choice does not carry over to the next.
    f.pathDragSymmetric = true;
  });
}

std::optional<Rect> CanvasInteraction::marqueeRect() const {
  return rectBetween(fields_.marqueeStart, fields_.marqueeEnd);
}

std::optional<Rect> CanvasInteraction::pathMarqueeRect() const {
  return rectBetween(fields_.pathMarqueeStart, fields_.pathMarqueeCurrent);
}

std::optional<Rect> CanvasInteraction::rectBetween(const std::optional<Point>& a,
                                                   const std::optional<Point>& b) {
  if (!a || !b) return std::nullopt;
  // The points may come in any order: (5, 8) and (2, 10) give a corner at (2, 8), 3 wide and 2
  // high.
  return Rect{std::min(a->x, b->x), std::min(a->y, b->y), std::abs(a->x - b->x),
              std::abs(a->y - b->y)};
}

}  // namespace glimra
