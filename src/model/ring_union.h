#pragma once

#include <cstddef>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// One cut of a grown layer: a ring of its own, or the outline of rings that overlapped.
struct UnitedRing {
  std::vector<Point> points;
  std::size_t first = 0;  // the lowest index of the rings it stands for
};

// The rings with every group of overlapping ones (crossing, or one inside another) replaced
// by the outer boundary of their union, so that no cut runs through another's piece. Rings
// that overlap nothing are kept exactly as they are. The result follows the rings' order by
// `first`; a united outline runs in the direction of its first ring and starts near it.
std::vector<UnitedRing> unitingOverlaps(std::vector<std::vector<Point>> rings);

}  // namespace glimra
