/*
 * Finds what lies under a press by trying the placements, then the sheet's rectangle, and falling
 * back to the canvas.
 */
#include "ui/canvas/canvas_press_target.h"

#include <algorithm>

namespace glimra {

bool placementContains(const Placement& placement, Point sheetPoint) {
  // Written as negated comparisons so that a NaN size is turned away along with zero and negative
  // ones.
  if (!(placement.size.width > 0) || !(placement.size.height > 0)) return false;
  const Point normalized = placement.normalizedPoint(sheetPoint);
  return normalized.x >= 0 && normalized.x <= 1 && normalized.y >= 0 && normalized.y <= 1;
}

CanvasPressTarget CanvasPressTarget::at(const std::vector<Placement>& placements, Size sheetSize,
                                        Point sheetPoint, bool placementsTakeInput,
                                        const PlacementHit& hits) {
  if (placementsTakeInput) {
    // Searched from the back, so where placements overlap the topmost one takes the press.
    const auto hit = std::find_if(placements.rbegin(), placements.rend(), [&](const Placement& p) {
      return p.visible && hits(p, sheetPoint);
    });
    if (hit != placements.rend()) return {Kind::placement, hit->id};
  }
  // The sheet's borders count as part of it.
  const bool onSheet = sheetPoint.x >= 0 && sheetPoint.x <= sheetSize.width && sheetPoint.y >= 0 &&
                       sheetPoint.y <= sheetSize.height;
  return {onSheet ? Kind::sheet : Kind::canvas, std::nullopt};
}

}  // namespace glimra
