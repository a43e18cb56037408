#pragma once

#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// One outer boundary found in a mask, before selection: its points in normalised image
// coordinates (0...1, y from the top) and its area, the area of the box of its pixels.
struct TracedContour {
  std::vector<Point> normalizedPoints;
  double area = 0;

  friend bool operator==(const TracedContour&, const TracedContour&) = default;
};

}  // namespace glimra
