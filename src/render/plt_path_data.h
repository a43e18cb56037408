#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "model/geometry_types.h"

namespace glimra::PLTEncoder {

using Polyline = std::vector<Point>;

// Reads the path data of a cut SVG (M, L, C, Z in both cases) into polylines in the
// document's own units; curves are flattened. Other commands end the reading at their
// first number; what was read before stays. Throws PLTError::badInput for a point beyond
// 1e15 units, which no sheet has and whose curves could not be flattened.
std::vector<Polyline> parsePathData(std::string_view data);

// Reads one number at `index`, skipping white space and commas first. Moves `index` past
// what it consumed, even when the characters turn out not to be a number.
std::optional<double> scanNumber(std::string_view data, std::size_t& index);

// Appends the points of the cubic from `p0` (already in `out`) to `p3`, splitting it until
// both control points lie within 0.08 units of the chord.
void flattenCubic(Point p0, Point c1, Point c2, Point p3, Polyline& out);

}  // namespace glimra::PLTEncoder
