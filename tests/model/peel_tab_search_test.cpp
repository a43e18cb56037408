#include "model/peel_tab_search.h"

#include <gtest/gtest.h>

#include "support/geometry_test_support.h"

namespace glimra {
namespace {

OutlineRing squareRing(double side) {
  return OutlineRing({{0, 0}, {side, 0}, {side, side}, {0, side}});
}

TEST(OutlineRing, PointsSpansAndContainment) {
  const OutlineRing ring = squareRing(10);
  EXPECT_EQ(ring.perimeter(), 40);
  EXPECT_EQ(ring.pointAt(15), (Point{10, 5}));
  EXPECT_EQ(ring.pointAt(-5), (Point{0, 5}));
  EXPECT_EQ(ring.pointAt(45), (Point{5, 0}));
  // A span too short for any vertex holds just its ends; a longer one the corners inside.
  EXPECT_EQ(ring.span(5, 5.0005).size(), 2u);
  EXPECT_EQ(ring.span(35, 15), (std::vector<Point>{{0, 5}, {0, 0}, {10, 0}, {10, 5}}));
  EXPECT_TRUE(ring.contains({5, 5}));
  EXPECT_TRUE(ring.contains({0, 5}));    // low edges belong to the bounds
  EXPECT_FALSE(ring.contains({10, 5}));  // high edges do not
  EXPECT_FALSE(ring.contains({-1, 5}));
  // A segment too short to have a direction gives no point.
  const OutlineRing pinched({{0, 0}, {10, 0}, {10, 0.00005}, {10, 10}, {0, 10}});
  EXPECT_FALSE(pinched.pointAt(10.00002));
}

TEST(PeelTabSearch, OutwardNormalPointsAwayFromTheSquare) {
  const OutlineRing ring = squareRing(100);
  const auto normal = PeelTabSearch::outwardNormal(ring, {50, 0}, {1, 0}, 6);
  ASSERT_TRUE(normal);
  EXPECT_EQ(*normal, (Point{0, -1}));
  // From the middle of the square both sides look inside.
  EXPECT_FALSE(PeelTabSearch::outwardNormal(ring, {50, 50}, {1, 0}, 6));
}

TEST(PeelTabSearch, CountsFollowThePerimeterWithinTheirLimits) {
  const OutlineRing small = squareRing(25);   // L = 100
  const OutlineRing large = squareRing(250);  // L = 1000
  EXPECT_EQ(PeelTabSearch(small, 6.4, 6).candidateCount(), 56);
  EXPECT_EQ(PeelTabSearch(large, 2.4, 2).candidateCount(), 160);
  EXPECT_EQ(PeelTabSearch(small, 6.4, 6).bandSampleCount(), 72);
  EXPECT_EQ(PeelTabSearch(large, 2.4, 2).bandSampleCount(), 220);
}

TEST(PeelTabSearch, StraightRunsDoNotBendAndCornersDo) {
  const OutlineRing ring = squareRing(20);
  const PeelTabSearch search(ring, 6.4, 6);
  EXPECT_EQ(search.bendDirection(10, 2.7), (Point{0, 0}));
  const Point atCorner = search.bendDirection(20, 2.7);  // the corner (20, 0)
  EXPECT_NEAR(atCorner.x, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(atCorner.y, std::sqrt(0.5), 1e-12);
  // On a square only positions near a corner pass the bend test, so the tab spans one.
  const auto best = search.findBestPosition();
  ASSERT_TRUE(best);
  const double fromCorner = std::remainder(best->arc, 20.0);
  EXPECT_LT(std::abs(fromCorner), 2.7);
}

TEST(PeelTabSearch, StarsGetAPositionFromTheGentlerPass) {
  std::vector<Point> star = testing::starPoints({25, 25}, 25, 5, 36);
  const OutlineRing ring(star);
  EXPECT_TRUE(PeelTabSearch(ring, 6.4, 6).findBestPosition());
  EXPECT_FALSE(PeelTabSearch(OutlineRing({{0, 0}, {1, 0}}), 6.4, 6).findBestPosition());
}

}  // namespace
}  // namespace glimra
