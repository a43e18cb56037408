#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra::PolygonOffset {
namespace {

// How near a point of a ring may come to an edge of it that does not end there, in
// millimetres, before the ring is taken to run into itself: the distance at which two points
// are taken for one.
constexpr double kOwnEdgeReach = 1e-6;

// Whether some point of the ring lies on one of its edges that does not end there. The
// crossings of a ring leave out edges that touch or run along one line, and a loop can hang
// from the ring by such a touch alone: where the two walls of a slot grown past each other
// rise from two edges of one line (the arms of a letter written at one height), the ring
// runs along that line, up round the loop where the walls' joins meet and down again onto
// the line, passing nothing it crosses. The loop runs the other way round and holds nothing
// the outline grown holds, yet the region of the ring takes it in: a tooth of backing.
bool runsIntoItself(const std::vector<Point>& ring, const SegmentGrid& grid) {
  const std::size_t n = ring.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point p = ring[k];
    const Rect near{p.x - kOwnEdgeReach, p.y - kOwnEdgeReach, 2 * kOwnEdgeReach, 2 * kOwnEdgeReach};
    const std::size_t before = ringPrevious(k, n);
    bool touches = false;
    grid.forEachEdgeNear(near, [&](std::size_t edge) {
      if (touches || edge == k || edge == before) return;
      touches = pointSegmentDistance(p, ring[edge], ring[ringNext(edge, n)]) < kOwnEdgeReach;
    });
    if (touches) return true;
  }
  return false;
}

}  // namespace

bool keepsClearance(const std::vector<Point>& grown, const std::vector<Point>& input,
                    double distance) {
  if (grown.size() < 3 || input.size() < 3 || !(distance > 0)) return false;
  const double clearance = distance - kClearanceTolerance;
  if (firstSelfIntersection(grown)) return false;
  const SegmentGrid inputGrid(input);
  for (const Point& p : grown) {
    if (inputGrid.containsEvenOdd(p) || inputGrid.hasEdgeCloserThan(p, clearance)) return false;
  }
  const SegmentGrid grownGrid(grown);
  if (runsIntoItself(grown, grownGrid)) return false;
  if (!grownGrid.containsEvenOdd(input.front())) return false;
  for (const Point& p : input) {
    if (grownGrid.hasEdgeCloserThan(p, clearance)) return false;
  }
  // Two long edges can cross with all four ends clear of the other ring.
  return !inputGrid.meetsRing(grown);
}

}  // namespace glimra::PolygonOffset
