#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra::PolygonOffset {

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
  if (!grownGrid.containsEvenOdd(input.front())) return false;
  for (const Point& p : input) {
    if (grownGrid.hasEdgeCloserThan(p, clearance)) return false;
  }
  // Two long edges can cross with all four ends clear of the other ring.
  return !inputGrid.meetsRing(grown);
}

}  // namespace glimra::PolygonOffset
