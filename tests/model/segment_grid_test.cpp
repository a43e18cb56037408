#include "model/segment_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>

#include "support/geometry_test_support.h"

namespace glimra {
namespace {

bool boxesMeet(const std::vector<Point>& ring, std::size_t a, std::size_t b) {
  const std::size_t n = ring.size();
  const Rect first = Rect::enclosing({ring[a], ring[ringNext(a, n)]});
  const Rect second = Rect::enclosing({ring[b], ring[ringNext(b, n)]});
  return first.minX() <= second.maxX() && second.minX() <= first.maxX() &&
         first.minY() <= second.maxY() && second.minY() <= first.maxY();
}

TEST(SegmentGrid, OffersEveryEdgeAndPairWhoseBoxesMeetOnce) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> jitter(-1, 1);
  std::vector<Point> wobbly = testing::circlePoints({0, 0}, 20, 400);
  for (Point& p : wobbly) p = p + Point{jitter(random), jitter(random)};
  // Two long edges across the ring, too large to file in cells.
  std::vector<Point> spanned = testing::circlePoints({0, 0}, 20, 300);
  spanned.insert(spanned.begin() + 150, {{-40, -40}, {40, 40}});
  const struct {
    const char* name;
    std::vector<Point> ring;
  } cases[] = {{"wobbly circle", wobbly},
               {"star", testing::starPoints({0, 0}, 10, 7, 30)},
               {"long edges", spanned},
               {"triangle", {{0, 0}, {1, 0}, {0, 1}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SegmentGrid grid(c.ring);
    const std::size_t n = c.ring.size();
    for (std::size_t a = 0; a < n; ++a) {
      std::map<std::size_t, int> offered;
      grid.forEachEdgeNear(Rect::enclosing({c.ring[a], c.ring[ringNext(a, n)]}),
                           [&](std::size_t b) { ++offered[b]; });
      for (const auto& [b, count] : offered) EXPECT_EQ(count, 1) << a << "," << b;
      for (std::size_t b = 0; b < n; ++b) {
        if (boxesMeet(c.ring, a, b)) EXPECT_TRUE(offered.contains(b)) << a << "," << b;
      }
    }
    // A search in pieces, through the edges in a shuffled order, offers every pair once.
    std::vector<std::size_t> order(n);
    for (std::size_t a = 0; a < n; ++a) order[a] = a;
    std::shuffle(order.begin(), order.end(), random);
    std::map<std::pair<std::size_t, std::size_t>, int> pairs;
    const auto count = [&](std::size_t a, std::size_t b) {
      EXPECT_LT(a, b);
      ++pairs[{a, b}];
    };
    grid.forEachLargeEdgePair(count);
    SegmentGrid::PairSearch search(grid);
    for (const std::size_t a : order) grid.forEachEdgePairInCellsOf(a, search, count);
    for (const auto& [pair, times] : pairs) EXPECT_EQ(times, 1) << pair.first << "," << pair.second;
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = a + 1; b < n; ++b) {
        if (boxesMeet(c.ring, a, b)) EXPECT_TRUE(pairs.contains({a, b})) << a << "," << b;
      }
    }
  }
}

// The nearest edge told by trying every edge, as the grid must answer whatever path it takes:
// rings filed in one cell and in many, points inside, beside and far beyond the ring's box,
// radii from none (or less: no edge is nearer) to past the ring, and each just either side of
// the true distance.
TEST(SegmentGrid, TellsAnEdgeCloserThanARadiusAsEveryEdgeTriedInTurn) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> jitter(-0.5, 0.5);
  std::vector<Point> wobbly = testing::circlePoints({0, 0}, 10, 400);
  for (Point& p : wobbly) p = p + Point{jitter(random), jitter(random)};
  const struct {
    const char* name;
    std::vector<Point> ring;
  } cases[] = {{"triangle", {{0, 0}, {1, 0}, {0, 1}}},
               {"small star", testing::starPoints({0, 0}, 10, 4, 6)},
               {"sixteen points", testing::circlePoints({0, 0}, 10, 16)},
               {"seventeen points", testing::circlePoints({0, 0}, 10, 17)},
               {"wobbly circle", wobbly}};
  std::uniform_real_distribution<double> where(-30, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SegmentGrid grid(c.ring);
    const std::size_t n = c.ring.size();
    for (int i = 0; i < 300; ++i) {
      const Point p{where(random), where(random)};
      double nearest = HUGE_VAL;
      for (std::size_t k = 0; k < n; ++k) {
        nearest = std::min(nearest, pointSegmentDistance(p, c.ring[k], c.ring[ringNext(k, n)]));
      }
      for (const double radius :
           {-1.0, 0.0, 0.01, 1.0, 5.0, 25.0, 80.0, nearest * 0.999, nearest * 1.001}) {
        EXPECT_EQ(grid.hasEdgeCloserThan(p, radius), nearest < radius)
            << p.x << "," << p.y << " radius " << radius << " nearest " << nearest;
      }
    }
  }
}

}  // namespace
}  // namespace glimra
