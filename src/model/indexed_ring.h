#pragma once

#include <vector>

#include "model/geometry_types.h"
#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra {

// A ring of a cut with what the join of near rings asks of it, made once.
struct IndexedRing {
  explicit IndexedRing(const std::vector<Point>& ring)
      : bounds(Rect::enclosing(ring)),
        grid(ring),
        inwards(PolygonOffset::signedArea(ring) < 0 ? 1.0 : -1.0) {}
  Rect bounds;
  SegmentGrid grid;
  // Which side of its edges the ring's inside lies on: 1 when it runs the way (0, 0), (1, 0),
  // (1, 1), (0, 1) do, -1 the other way.
  double inwards;
};

// Whether the rings cross, touch, or one lies inside the other.
inline bool overlapping(const IndexedRing& a, const IndexedRing& b) {
  if (!a.bounds.meets(b.bounds)) return false;
  const std::vector<Point>& ra = a.grid.ring();
  const std::vector<Point>& rb = b.grid.ring();
  return b.grid.containsEvenOdd(ra.front()) || a.grid.containsEvenOdd(rb.front()) ||
         b.grid.meetsRing(ra);
}

}  // namespace glimra
