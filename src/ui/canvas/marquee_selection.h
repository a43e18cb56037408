#pragma once

#include <set>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"

namespace glimra {

// Whether a rectangle holds a point: its minimum edges belong to it, its maximum ones do not.
bool rectContains(const Rect& rect, Point point);

// The selection a finished marquee leaves: every placement (hidden ones too) whose centre
// lies inside `rect`, added to `current` when `adding`, else in its place.
std::set<Uuid> marqueeSelection(const std::set<Uuid>& current,
                                const std::vector<Placement>& placements, const Rect& rect,
                                bool adding);

}  // namespace glimra
