// A grown cut must go round the artwork, never through it: these shapes are the ones whose
// shifted edges pass each other, overlap another piece, or loop many times.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "model/cut_path.h"
#include "model/polygon_offset.h"
#include "support/cut_clearance.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

// How much closer than its margin a cut may come to the artwork.
constexpr double kAllowedShortfall = 0.05;

using Ring = std::vector<Point>;

// Rings given in millimetres, as a path in the unit box of `size`.
CutPath pathInBox(const std::vector<Ring>& rings, Size size) {
  CutPath path;
  for (const Ring& ring : rings) {
    Ring unit;
    for (const Point& p : ring) unit.push_back({p.x / size.width, p.y / size.height});
    path.subpaths.push_back(Subpath::fromPoints(unit, true));
  }
  return path;
}

Ring rectangle(double x, double y, double w, double h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// r(t) = 20 + 0.3 sin(70 t) about (25, 25).
Ring wavyCircle() {
  Ring ring;
  for (int i = 0; i < 1400; ++i) {
    const double t = 2 * std::numbers::pi * i / 1400;
    const double r = 20 + 0.3 * std::sin(70 * t);
    ring.push_back({25 + r * std::cos(t), 25 + r * std::sin(t)});
  }
  return ring;
}

// A traced-looking outline of 2,000 points: a blob with a rough edge, notches and spikes.
Ring noisyOutline(unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> jitter(0, 0.25);
  std::uniform_real_distribution<double> unit(0, 1);
  Ring ring;
  double drift = 0;
  for (int i = 0; i < 2000; ++i) {
    const double t = 2 * std::numbers::pi * i / 2000;
    drift = 0.97 * drift + jitter(random);
    double r = 25 + 4 * std::sin(3 * t) + drift;
    if (unit(random) < 0.01) r += 3 * (unit(random) - 0.4);  // a spike or a notch
    ring.push_back({35 + r * std::cos(t), 35 + r * std::sin(t)});
  }
  return ring;
}

struct Shape {
  std::string name;
  std::vector<Ring> rings;  // millimetres
  Size size;
};

std::vector<Shape> shapes() {
  return {
      // A 1 mm slot 10 mm deep into a 20 mm square.
      {"notch",
       {{{0, 0}, {20, 0}, {20, 20}, {10.5, 20}, {10.5, 10}, {9.5, 10}, {9.5, 20}, {0, 20}}},
       {20, 20}},
      // Two 5 x 20 legs 2.5 mm apart on a 5 mm foot.
      {"U",
       {{{0, 0}, {12.5, 0}, {12.5, 25}, {7.5, 25}, {7.5, 5}, {5, 5}, {5, 25}, {0, 25}}},
       {12.5, 25}},
      // Three blocks 1 to 2 mm apart, and a dot over the middle one.
      {"pieces",
       {rectangle(0, 10, 8, 20), rectangle(9, 10, 8, 20), rectangle(19, 10, 8, 20),
        rectangle(11, 6, 3, 3)},
       {27, 30}},
      {"wavy circle", {wavyCircle()}, {50, 50}},
      {"noisy outline", {noisyOutline(7)}, {70, 70}},
  };
}

TEST(CutPathClearance, GrownCutsKeepTheMarginFromEveryPiece) {
  for (const Shape& shape : shapes()) {
    const CutPath artwork = pathInBox(shape.rings, shape.size);
    for (const double margin : {1.0, 1.5, 3.0, 5.0}) {
      const auto cut = artwork.offset(margin, shape.size);
      ASSERT_TRUE(cut) << shape.name << " at " << margin;
      const testing::CutClearance clearance =
          testing::measureCutClearance(artwork, *cut, shape.size);
      EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
          << shape.name << " at " << margin << ": " << clearance.describe();
      EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << shape.name << " at " << margin;
    }
  }
}

TEST(CutPathClearance, ShrunkCutsNeverCrossThemselves) {
  for (const Shape& shape : shapes()) {
    const CutPath artwork = pathInBox(shape.rings, shape.size);
    for (const double margin : {-1.0, -1.5, -3.0}) {
      const auto cut = artwork.offset(margin, shape.size);
      if (!cut) continue;  // nothing is left of a piece narrower than twice the shrink
      for (const auto& ring : cut->flattenedSubpaths(1e-4)) {
        EXPECT_FALSE(PolygonOffset::firstSelfIntersection(ring)) << shape.name << " at " << margin;
      }
    }
  }
}

TEST(CutPathClearance, OverlappingPiecesBecomeOneCutAndPiecesApartKeepTheirOwn) {
  const Size size{40, 20};
  // Two squares 2 mm apart and a third 12 mm from them.
  const CutPath artwork =
      pathInBox({rectangle(0, 5, 10, 10), rectangle(12, 5, 10, 10), rectangle(34, 5, 6, 6)}, size);
  const auto apart = artwork.offset(0.5, size);
  ASSERT_TRUE(apart);
  EXPECT_EQ(apart->subpaths.size(), 3u);
  const auto joined = artwork.offset(1.5, size);
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->subpaths.size(), 2u);
  // The lone square's ring is exactly its own offset, as it was before any union.
  const auto lone = pathInBox({rectangle(34, 5, 6, 6)}, size).offset(1.5, size);
  ASSERT_TRUE(lone);
  EXPECT_EQ(joined->subpaths[1], lone->subpaths[0]);
  // The joined cut runs round both squares as one outline, in the first square's direction.
  const Rect box = CutPath{{joined->subpaths[0]}}.bounds(size);
  EXPECT_NEAR(box.width, 25, 1e-6);
  EXPECT_NEAR(box.height, 13, 1e-6);
  EXPECT_EQ(PolygonOffset::signedArea(joined->subpaths[0].flattened(1e-4)) > 0,
            PolygonOffset::signedArea(artwork.subpaths[0].flattened(1e-4)) > 0);
}

TEST(CutPathClearance, SoundOutlinesKeepTheJoinedRingTheyHad) {
  // The joined and thinned ring of a plain outline is already sound: nothing replaces it.
  const Ring circle = testing::circlePoints({30, 30}, 25, 600);
  const Ring grown = PolygonOffset::offset(circle, 1.5);
  ASSERT_FALSE(grown.empty());
  EXPECT_LT(grown.size(), circle.size());  // thinned, so not the exact offset
  EXPECT_TRUE(PolygonOffset::keepsClearance(grown, circle, 1.5));
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(PolygonOffset::offset(square, 2), (Ring{{-2, -2}, {12, -2}, {12, 12}, {-2, 12}}));
}

TEST(CutPathClearance, ClearanceTestRefusesRingsThatCutIn) {
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    std::string name;
    Ring grown;
    bool keeps;
  };
  const std::vector<Case> cases{
      {"exact", {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, true},
      {"too close", {{-1, -1}, {11, -1}, {11, 11}, {-0.9, 11}}, false},
      {"a vertex inside", {{-1, -1}, {11, -1}, {5, 5}, {11, 11}, {-1, 11}}, false},
      {"a chord across a corner", {{-1, -1}, {11, -1}, {11, 9}, {9, 11}, {-1, 11}}, false},
      {"crossing itself", {{-1, -1}, {11, -1}, {-1, 11}, {11, 11}}, false},
      {"not round it", {{20, 20}, {30, 20}, {30, 30}, {20, 30}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PolygonOffset::keepsClearance(c.grown, square, 1), c.keeps) << c.name;
  }
}

}  // namespace
}  // namespace glimra
