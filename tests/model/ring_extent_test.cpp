#include "model/ring_extent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/segment_grid.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

double toOutline(Point p, const Ring& ring) {
  double nearest = HUGE_VAL;
  for (std::size_t k = 0; k < ring.size(); ++k)
    nearest = std::min(nearest, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
  return nearest;
}

// The point a ring is told by lies inside it and well away from its outline, whatever its
// shape and wherever it starts: at least `clearance` from the outline.
TEST(RingExtent, PointWellInsideKeepsAwayFromTheOutline) {
  struct Case {
    std::string name;
    Ring ring;
    double clearance;
  };
  const std::vector<Case> cases{
      {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1.5},
      {"square run the other way", {{0, 4}, {4, 4}, {4, 0}, {0, 0}}, 1.5},
      {"U, open at the top",
       {{0, 0}, {1, 0}, {1, 9}, {9, 9}, {9, 0}, {10, 0}, {10, 10}, {0, 10}},
       0.4},
      {"thin diagonal stroke", {{0, 0}, {0.2, 0}, {10.2, 10}, {10, 10}}, 0.05},
      {"body with a long thin stroke",
       {{0, 0}, {3, 0}, {3, 1}, {20, 1}, {20, 1.2}, {3, 1.2}, {3, 3}, {0, 3}},
       1.2},
      {"star of needles",
       {{5, 0}, {5.5, 4.5}, {10, 5}, {5.5, 5.5}, {5, 10}, {4.5, 5.5}, {0, 5}, {4.5, 4.5}},
       0.2},
  };
  for (const Case& c : cases) {
    const Point p = pointWellInside(c.ring);
    EXPECT_TRUE(SegmentGrid(c.ring).containsEvenOdd(p)) << c.name;
    EXPECT_GE(toOutline(p, c.ring), c.clearance) << c.name;
  }
  EXPECT_EQ(pointWellInside({{1, 1}, {2, 2}, {3, 3}}), (Point{1, 1})) << "encloses nothing";
}

// Only a larger ring round a ring's box may hold it: a frame's outline never counts as held by
// its hole, nor a ring by its like.
TEST(RingExtent, OnlyALargerRingRoundTheBoxMayHold) {
  const RingExtent frame(Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const RingExtent hole(Ring{{1, 1}, {1, 9}, {9, 9}, {9, 1}});
  const RingExtent diamond(Ring{{5, 0}, {10, 5}, {5, 10}, {0, 5}});
  const RingExtent beside(Ring{{10, 0}, {12, 0}, {12, 2}, {10, 2}});
  EXPECT_TRUE(frame.mayHold(hole));
  EXPECT_FALSE(hole.mayHold(frame));
  EXPECT_TRUE(frame.mayHold(diamond)) << "the same box, less room";
  EXPECT_FALSE(diamond.mayHold(frame));
  EXPECT_FALSE(frame.mayHold(frame));
  EXPECT_FALSE(frame.mayHold(beside));
}

}  // namespace
}  // namespace glimra
