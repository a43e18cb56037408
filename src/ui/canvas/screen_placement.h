#pragma once

#include "model/geometry_types.h"
#include "model/placement.h"

namespace glimra {

// The placement as it lies on the canvas over a sheet whose top-left corner is at
// `sheetOrigin`, zoomed by `zoomScale`: centre and size scaled, rotation unchanged. The
// viewport overlays draw through it so their chrome keeps its size on screen.
inline Placement screenPlacement(const Placement& placement, Point sheetOrigin, double zoomScale) {
  Placement onScreen = placement;
  onScreen.position = sheetOrigin + placement.position * zoomScale;
  onScreen.size = {placement.size.width * zoomScale, placement.size.height * zoomScale};
  return onScreen;
}

}  // namespace glimra
