/*
 * Picks out the placements caught by a marquee, testing only each placement's `position` against
 * the rectangle, so artwork that merely overlaps an edge is not caught.
 */
#include "ui/canvas/marquee_selection.h"

namespace glimra {

bool rectContains(const Rect& rect, Point point) {
  return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
         point.y < rect.y + rect.height;
}

std::set<Uuid> marqueeSelection(const std::set<Uuid>& current,
                                const std::vector<Placement>& placements, const Rect& rect,
                                bool adding) {
  std::set<Uuid> selection = adding ? current : std::set<Uuid>{};
  for (const Placement& placement : placements) {
    // An id already in the set is ignored, so adding never drops a placement.
    if (rectContains(rect, placement.position)) selection.insert(placement.id);
  }
  return selection;
}

}  // namespace glimra
