/*
 * Strokes the cuts of each given placement in the default style, through a screen placement that
 * carries the sheet's origin and zoom.
 */
#include "ui/canvas/viewport_cut_path_overlay.h"

#include "ui/canvas/cut_stroke_style.h"
#include "ui/canvas/screen_placement.h"

namespace glimra {

void ViewportCutPathOverlay::draw(QPainter& painter) const {
  for (const Placement& placement : placements) {
    strokePlacementCuts(painter, scene, placement,
                        screenPlacement(placement, sheetOrigin, zoomScale), CutStrokeStyle{});
  }
}

}  // namespace glimra
