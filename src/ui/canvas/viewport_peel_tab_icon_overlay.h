#pragma once

#include <QPainter>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"

namespace glimra {

struct SheetScene;

// The peel-tab icons drawn in canvas points over the zoomed sheet: an icon keeps at least
// its minimum size on screen however far the sheet is zoomed out.
struct ViewportPeelTabIconOverlay {
  const SheetScene& scene;
  const std::vector<Placement>& placements;
  Point sheetOrigin;     // canvas point of the sheet's top-left corner
  double zoomScale = 1;  // canvas points per sheet point

  void draw(QPainter& painter) const;
};

}  // namespace glimra
