#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "model/cut_path.h"

namespace glimra {

// A traced-looking outline in the unit box: a lobed blob with pixel-scale wobble, with
// concave stretches where a large margin makes the offset cross itself.
inline CutPath tracedOutline(int count) {
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    const double r =
        0.38 + 0.08 * std::sin(5 * a) + 0.03 * std::sin(11 * a + 1) + 0.002 * std::sin(173 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return CutPath{{Subpath::fromPoints(points, true)}};
}

// A word or a drawing of many pieces, traced: `columns` x `rows` lobed outlines of `count`
// points, one filling each cell of the unit box.
inline CutPath tracedPieces(int columns, int rows, int count) {
  CutPath pieces;
  const CutPath one = tracedOutline(count);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      Subpath piece = one.subpaths.front();
      for (CutNode& node : piece.nodes) {
        node.point = {(node.point.x + column) / columns, (node.point.y + row) / rows};
      }
      pieces.subpaths.push_back(std::move(piece));
    }
  }
  return pieces;
}

}  // namespace glimra
