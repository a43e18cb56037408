#pragma once

#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// Whether one closed ring holds another, of two whose edges do not cross. The outlines of a
// drawing touch, share corners and run along one another, so a point of a ring's own outline
// may lie on another outline and count as inside it or not: a ring is held when the other
// may hold it (RingExtent::mayHold) and holds a point well inside it (pointWellInside).

// The room a ring takes, which tells what it may hold.
struct RingExtent {
  // The points must be finite.
  explicit RingExtent(const std::vector<Point>& ring);

  // Whether `inner` lies within this ring's box and encloses less: a ring round a smaller one
  // may have its own point well inside in the smaller one (a frame's outline has its middle in
  // its hole), which says nothing about the frame being held.
  bool mayHold(const RingExtent& inner) const;

  Rect bounds;
  double area = 0;  // enclosed, whichever way the ring runs
};

// A point well inside the ring by the even-odd rule, away from its outline; the first point of
// a ring that encloses nothing (no point for no ring). The points must be finite.
Point pointWellInside(const std::vector<Point>& ring);

}  // namespace glimra
