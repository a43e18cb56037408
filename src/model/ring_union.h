#pragma once

#include <cstddef>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// One cut of a grown layer: a ring of its own, or the outline of rings that overlapped.
struct UnitedRing {
  std::vector<Point> points;
  std::vector<std::size_t> members;  // the indices of the rings it stands for, lowest first
};

// The rings with every group of overlapping ones (crossing, or one inside another) replaced
// by the outer boundary of their union, so that no cut runs through another's piece. Rings
// that overlap nothing are kept exactly as they are. `pieces[i]` is what ring i was grown
// around: where a ring touches itself the union can part off a speck beside the outline,
// and a united ring that holds none of its group's pieces and is too small to cut is left
// out. The result follows the rings' order by their first member; a united outline runs in
// the direction of its first ring and starts near it.
std::vector<UnitedRing> unitingOverlaps(std::vector<std::vector<Point>> rings,
                                        const std::vector<std::vector<Point>>& pieces);

}  // namespace glimra
