#include "ui/canvas/cut_path_overlay.h"

#include <algorithm>

#include "ui/canvas/cut_stroke_style.h"

namespace glimra {
namespace {

// Below this zoom the lines stop widening, so they do not swamp a sheet zoomed far out.
constexpr double kMinimumZoom = 0.1;

}  // namespace

void CutPathOverlay::draw(QPainter& painter) const {
  const CutStrokeStyle style = CutStrokeStyle{}.dividedBy(std::max(zoomScale, kMinimumZoom));
  for (const Placement& placement : placements) {
    strokePlacementCuts(painter, scene, placement, placement, style);
  }
}

}  // namespace glimra
