#pragma once

#include <QPainter>
#include <vector>

#include "model/placement.h"

namespace glimra {

struct SheetScene;

// The resolved cut lines of the placements, drawn in sheet points on a sheet shown at
// `zoomScale`: the lines keep their on-screen width at any zoom of 0.1 or more.
struct CutPathOverlay {
  const SheetScene& scene;
  const std::vector<Placement>& placements;  // in drawing order
  double zoomScale = 1;

  void draw(QPainter& painter) const;
};

}  // namespace glimra
