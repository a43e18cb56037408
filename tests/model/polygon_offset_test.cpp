#include "model/polygon_offset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "model/polygon_clipping.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

using testing::circlePoints;
using testing::starPoints;
using Ring = std::vector<Point>;

void expectRing(const Ring& actual, const Ring& expected, double tolerance = 1e-9) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
  }
}

// The largest distance of any vertex or edge midpoint from the circle of `radius`.
double worstRadialError(const Ring& ring, Point centre, double radius) {
  double worst = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i];
    const Point mid = (a + ring[(i + 1) % ring.size()]) * 0.5;
    worst = std::max(
        {worst, std::abs(distance(a, centre) - radius), std::abs(distance(mid, centre) - radius)});
  }
  return worst;
}

const Ring kSquare10{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Ring kSquare2{{0, 0}, {2, 0}, {2, 2}, {0, 2}};

TEST(PolygonOffset, SquaresGrowAndShrinkInTheirOwnDirection) {
  expectRing(PolygonOffset::offset(kSquare10, 1), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
  Ring reversed(kSquare10.rbegin(), kSquare10.rend());
  expectRing(PolygonOffset::offset(reversed, 1), {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}});
  expectRing(PolygonOffset::offset(kSquare10, -1), {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
  expectRing(PolygonOffset::offset(kSquare2, -0.5),
             {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}});
}

TEST(PolygonOffset, TrivialInputs) {
  EXPECT_TRUE(PolygonOffset::offset({{0, 0}, {1, 1}}, 1).empty());
  EXPECT_EQ(PolygonOffset::offset(kSquare10, 5e-10), kSquare10);
  EXPECT_LT(PolygonOffset::signedArea({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0);
  EXPECT_EQ(PolygonOffset::signedArea({}), 0);
}

TEST(PolygonOffset, NonFiniteInputGivesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(PolygonOffset::offset({{0, 0}, {nan, 0}, {1, 1}}, 1).empty());
  EXPECT_TRUE(PolygonOffset::offset({{0, 0}, {inf, 0}, {1, 1}}, 1).empty());
  EXPECT_TRUE(PolygonOffset::offset(kSquare10, inf).empty());
}

TEST(PolygonOffset, RepeatedPointsChangeNothing) {
  const Ring doubled{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}, {0, 0}};
  expectRing(PolygonOffset::offset(doubled, 1), PolygonOffset::offset(kSquare10, 1));
  expectRing(PolygonOffset::offset(doubled, -1), PolygonOffset::offset(kSquare10, -1));
}

TEST(PolygonOffset, ShrinkingPastTheOutlineGivesNothing) {
  for (const double d : {-1.01, -1.5, -5.0}) {
    EXPECT_TRUE(PolygonOffset::offset(kSquare2, d).empty()) << d;
  }
  const Ring circle = circlePoints({0, 0}, 5, 360);
  const Ring shrunk = PolygonOffset::offset(circle, -3);
  ASSERT_GE(shrunk.size(), 3u);
  EXPECT_LT(worstRadialError(shrunk, {0, 0}, 2), 0.05);
  EXPECT_TRUE(PolygonOffset::offset(circle, -5.5).empty());
}

// How far the farthest point of `ring` lies from the outline of `other`.
double farthestFrom(const Ring& ring, const Ring& other) {
  double farthest = 0;
  for (const Point& p : ring) {
    double away = HUGE_VAL;
    for (std::size_t i = 0; i < other.size(); ++i)
      away = std::min(away, pointSegmentDistance(p, other[i], other[(i + 1) % other.size()]));
    farthest = std::max(farthest, away);
  }
  return farthest;
}

// A traced edge of 2,000 points with pixel-sized wobble round lobes, 60 mm across, shrunk by
// up to 10 mm: the wobble makes the joined edges loop at nearly every bump, and the inset is
// worked out exactly or in steps. Either way it never crosses itself, keeps the distance
// inside the outline and lies where the clipping library's exact inset lies.
TEST(PolygonOffset, LargeShrinksOfATracedEdgeLieWhereTheExactInsetLies) {
  Ring outline;
  for (int i = 0; i < 2000; ++i) {
    const double a = 2 * std::numbers::pi * i / 2000;
    const double r =
        22.8 + 4.8 * std::sin(5 * a) + 1.8 * std::sin(11 * a + 1) + 0.12 * std::sin(173 * a);
    outline.push_back({30 + r * std::cos(a), 30 + r * std::sin(a)});
  }
  for (const double d : {-1.5, -4.0, -10.0}) {
    const Ring shrunk = PolygonOffset::offset(outline, d);
    ASSERT_GE(shrunk.size(), 3u) << d;
    EXPECT_FALSE(PolygonOffset::firstSelfIntersection(shrunk)) << d;
    const std::vector<Ring> exact = PolygonClipping::offsetOutlines(outline, d);
    ASSERT_EQ(exact.size(), 1u) << d;
    // The joins and the thinning move a corner of the wobble by up to a few tenths either way.
    EXPECT_LE(farthestFrom(shrunk, exact[0]), 0.25) << d;
    EXPECT_LE(farthestFrom(exact[0], shrunk), 0.25) << d;
    double nearest = HUGE_VAL;
    for (const Point& p : shrunk) {
      for (std::size_t i = 0; i < outline.size(); ++i)
        nearest = std::min(nearest, pointSegmentDistance(p, outline[i], outline[(i + 1) % 2000]));
    }
    EXPECT_GE(nearest, -d - 0.25) << d;
  }
}

TEST(PolygonOffset, StarWithSharpTipsKeepsItsRingWhenShrunk) {
  // The mitre limit pulls the tips closer than the distance; the inner vertices keep it.
  const Ring star = starPoints({0, 0}, 25, 5, 21);
  const Ring shrunk = PolygonOffset::offset(star, -1);
  EXPECT_GE(shrunk.size(), 10u);
}

TEST(PolygonOffset, FinelySampledCirclesKeepTheirMargin) {
  struct Case {
    double radius;
    int count;
    double distance;
  };
  for (const Case& c :
       {Case{25, 600, 1.5}, Case{25, 600, -1.5}, Case{5, 600, 2}, Case{5, 120, 2}}) {
    const Ring grown = PolygonOffset::offset(circlePoints({30, 30}, c.radius, c.count), c.distance);
    ASSERT_GE(grown.size(), 3u) << c.radius << " " << c.distance;
    const double threshold = std::min(0.12, std::max(0.025, 0.02 * std::abs(c.distance)));
    EXPECT_LE(worstRadialError(grown, {30, 30}, c.radius + c.distance), 2 * threshold)
        << c.radius << " " << c.distance;
    EXPECT_LT(grown.size(), static_cast<std::size_t>(c.count));
  }
}

TEST(PolygonOffset, SharpSpikeIsSquaredOffClearOfItsTip) {
  // A 2-degree spike whose tip is at (100, 0). A mitre held at four distances would pass
  // 0.1 from the tip on its way out; the cut is squared off one distance beyond it instead.
  const Ring spike{{0, -1.75}, {100, 0}, {0, 1.75}};
  const Ring grown = PolygonOffset::offset(spike, 1);
  ASSERT_FALSE(grown.empty());
  double farthest = 0;
  for (const Point& p : grown) farthest = std::max(farthest, p.x);
  EXPECT_NEAR(farthest, 101, 0.05);
  EXPECT_TRUE(PolygonOffset::keepsClearance(grown, spike, 1));
}

TEST(PolygonOffset, SimplificationThinsNearlyStraightRuns) {
  // Threshold 0.025 at distance 1: 0.02 off the chord goes, 0.03 stays.
  const Ring slight{{0, 0}, {5, 0.02}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(PolygonOffset::simplified(slight, 0.025).size(), 4u);
  const Ring kink{{0, 0}, {5, 0.03}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(PolygonOffset::simplified(kink, 0.025).size(), 5u);
}

TEST(PolygonOffset, FigureEightKeepsTheLargerLobe) {
  // Lobe right of the crossing is 4 x 4, the left one 2 x 2.
  const Ring eight{{-2, -1}, {4, 2}, {4, -2}, {-2, 1}};
  const Ring clean = PolygonOffset::removingSelfIntersections(eight);
  ASSERT_EQ(clean.size(), 3u);
  for (const Point& p : clean) EXPECT_GE(p.x, 0 - 1e-9);
  // Equal lobes: the one after the first crossing edge.
  const Ring even{{-2, -2}, {2, 2}, {2, -2}, {-2, 2}};
  const auto hit = PolygonOffset::firstSelfIntersection(even);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first, 0u);
  EXPECT_EQ(hit->second, 2u);
  const Ring kept = PolygonOffset::removingSelfIntersections(even);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1], (Point{2, 2}));
}

TEST(PolygonOffset, RingsCrossOnlyWhereAnEdgePassesThroughAnother) {
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    const char* name;
    Ring other;
    bool crosses;
  };
  const std::vector<Case> cases{
      {"through a side", {{5, 5}, {15, 5}, {15, 6}, {5, 6}}, true},
      // The square with its corner rounded: the arc leaves the two sides where it meets them.
      {"corner cut off inside", {{0, 3}, {0.9, 0.9}, {3, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"along a side", {{2, 0}, {8, 0}, {8, -4}, {2, -4}}, false},
      {"touching at a corner", {{10, 10}, {12, 10}, {12, 12}}, false},
      {"inside", {{2, 2}, {8, 2}, {8, 8}}, false},
      {"far away", {{20, 20}, {30, 20}, {30, 30}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PolygonOffset::crossesRing(c.other, square), c.crosses) << c.name;
    EXPECT_EQ(PolygonOffset::crossesRing(square, c.other), c.crosses) << c.name;
  }
}

// The plain quadratic search the grid must agree with, pair for pair.
std::optional<PolygonOffset::SelfIntersection> bruteForceFirstCrossing(const Ring& p) {
  const std::size_t n = p.size();
  if (n <= 3) return std::nullopt;
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      if (j == i || (j + 1) % n == i - 1) continue;
      const Point r = p[i] - p[i - 1];
      const Point s = p[(j + 1) % n] - p[j];
      const double c = cross(r, s);
      if (std::abs(c) < 1e-9) continue;
      const double t = cross(p[j] - p[i - 1], s) / c;
      const double u = cross(p[j] - p[i - 1], r) / c;
      if (t > 1e-6 && t < 0.999999 && u > 1e-6 && u < 0.999999) {
        return PolygonOffset::SelfIntersection{i - 1, j, p[i - 1] + r * t};
      }
    }
  }
  return std::nullopt;
}

// The splitting as plainly written: a full search for the first crossing after every split.
Ring plainRemovingSelfIntersections(const Ring& points) {
  Ring current = PolygonOffset::deduplicated(points);
  if (current.size() < 3) return {};
  while (true) {
    const auto hit = bruteForceFirstCrossing(current);
    if (!hit) return current;
    const std::size_t n = current.size();
    Ring first{hit->point}, second{hit->point};
    for (std::size_t k = hit->first + 1; k <= hit->second; ++k) first.push_back(current[k]);
    for (std::size_t k = (hit->second + 1) % n;; k = (k + 1) % n) {
      second.push_back(current[k]);
      if (k == hit->first) break;
    }
    first = PolygonOffset::deduplicated(first);
    second = PolygonOffset::deduplicated(second);
    const Ring& kept =
        std::abs(PolygonOffset::signedArea(first)) >= std::abs(PolygonOffset::signedArea(second))
            ? first
            : second;
    if (kept.size() < 3 || kept.size() >= n) return current;
    current = PolygonOffset::deduplicated(kept);
  }
}

// Rings that cross themselves a little, a lot (a hundred splits and more), and on a coarse
// lattice where crossings fall on vertices and edges overlap.
std::vector<Ring> tangledRings() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-1, 1);
  std::uniform_int_distribution<int> lattice(0, 6);
  std::vector<Ring> rings;
  for (int round = 0; round < 300; ++round) {
    const int count = 4 + round % 90;
    Ring ring = circlePoints({0, 0}, 10, count);
    if (round % 5 == 4) {
      for (Point& p : ring) p = {double(lattice(random)), double(lattice(random))};
    } else {
      const double amount = round % 3 == 0 ? 12 : 3;
      for (Point& p : ring) p = p + Point{jitter(random), jitter(random)} * amount;
    }
    rings.push_back(ring);
  }
  // A circle with a hundred small curls: one loop goes per split.
  Ring curly;
  for (int i = 0; i < 2000; ++i) {
    const double t = 2 * std::numbers::pi * i / 2000;
    curly.push_back(
        {50 * std::cos(t) + 3 * std::cos(100 * t), 50 * std::sin(t) + 3 * std::sin(100 * t)});
  }
  rings.push_back(curly);
  return rings;
}

TEST(PolygonOffset, FastCrossingSearchAgreesWithThePlainSearch) {
  for (const Ring& ring : tangledRings()) {
    const auto expected = bruteForceFirstCrossing(ring);
    const auto actual = PolygonOffset::firstSelfIntersection(ring);
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
      EXPECT_EQ(actual->first, expected->first);
      EXPECT_EQ(actual->second, expected->second);
      EXPECT_EQ(actual->point, expected->point);
    }
    const Ring plain = plainRemovingSelfIntersections(ring);
    EXPECT_EQ(PolygonOffset::removingSelfIntersections(ring), plain) << ring.size();
    // However many splits it takes, no crossing is left.
    EXPECT_FALSE(bruteForceFirstCrossing(plain)) << ring.size();
  }
}

}  // namespace
}  // namespace glimra
