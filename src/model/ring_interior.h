#pragma once

#include <vector>

#include "model/geometry_types.h"
#include "model/segment_grid.h"

namespace glimra {

// What tells whether one closed ring holds another. The outlines of a drawing touch, share
// corners and run along one another, so a point of a ring's own outline may lie on another
// outline and count as inside it or not; a ring is told by a point well inside it instead,
// away from its own outline.
struct RingInterior {
  // The points must be finite.
  explicit RingInterior(const std::vector<Point>& ring);

  // Well inside the ring by the even-odd rule; the first point of a ring that encloses
  // nothing (no point for no ring).
  Point point;
  Rect bounds;
  double area = 0;  // enclosed, whichever way the ring runs
};

// Whether the ring filed in `outer`, of interior `outerInterior`, holds the ring of interior
// `inner`, where their edges do not cross (they may touch or run along each other). A ring
// inside the other's box and smaller than it is held when the point well inside it is: a
// ring holding a smaller one may have that point in its own hole, which says nothing about
// the larger ring being held.
bool ringHolds(const SegmentGrid& outer, const RingInterior& outerInterior,
               const RingInterior& inner);

}  // namespace glimra
