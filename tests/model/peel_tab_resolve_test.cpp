/*
 * Calls PeelTab::resolve on a set of outlines and checks the perforation and kiss chord it
 * returns. Paths are normalised to their box, so the tests scale each axis by the sticker's size
 * before they measure distances, angles or containment. Most tests check properties that hold for
 * whatever tab is found, such as staying outside the outline; the last compares three tabs with
 * stored coordinates. An empty result is a valid answer for input or an offset that allows no tab,
 * so tests that need a tab assert it before reading it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/geometry_test_support.h"
#include "model/peel_tab.h"

namespace glimra {
namespace {

using testing::circlePath;
using testing::starPath;

// A normalised outline with the sticker's size in millimetres and the tab radius to ask for, also
// in millimetres. The name only labels failures.
struct Shape {
  const char* name;
  CutPath path;
  Size size;
  double radius;
};

// Every entry must give a tab at offset 0, as two tests assert that for the whole list. The 10 mm
// square is close to the limit: its perimeter is 40, and radius 6 needs more than 38.4.
std::vector<Shape> commonShapes() {
  const CutPath square = CutPath::unitRectangle();
  return {
      {"square 20", square, {20, 20}, 6},
      {"square 50", square, {50, 50}, 6},
      {"square 10", square, {10, 10}, 6},
      {"circle 30", circlePath(), {30, 30}, 6},
      {"circle 12", circlePath(), {12, 12}, 2},
      {"rounded square", square.roundingCorners(4, {30, 30}), {30, 30}, 6},
      {"star 50", starPath(), {50, 50}, 6},
      {"star 30", starPath(), {30, 30}, 4},
      {"thin star", testing::polygonPath(testing::starPoints({0.5, 0.5}, 0.5, 5, 21)), {60, 60}, 6},
      {"heart", testing::heartPath(), {40, 40}, 6},
      {"long thin rectangle", square, {80, 8}, 4},
      {"dumbbell", testing::dumbbellPath(), {60, 30}, 5},
      {"traced", testing::tracedPath(400), {40, 40}, 6}};
}

// Plain even-odd test against the outline flattened as the tab sees it, in millimetres.
bool insideOutline(const Shape& shape, Point p) {
  std::vector<Point> ring = shape.path.subpaths[0].flattened(0.0015);
  bool inside = false;
  // Starting j at the last point brings in the edge that closes the ring.
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Point a{ring[i].x * shape.size.width, ring[i].y * shape.size.height};
    const Point b{ring[j].x * shape.size.width, ring[j].y * shape.size.height};
    // The comparison is strict on one side only, so a vertex shared by two edges is not counted
    // twice. Horizontal edges fail it as well, which keeps the division from ever having a zero
    // divisor.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// The axes scale separately, so on an 80 x 8 mm sticker a normalised length or angle means nothing
// until both ends have gone through here.
Point inMM(Point p, Size size) {
  return {p.x * size.width, p.y * size.height};
}

// Whatever the shape and wherever the user moves the tab, the perforation never runs
// inside the sticker, and it starts and ends where the kiss chord does.
TEST(PeelTabResolve, TabsNeverCutIntoTheSticker) {
  int resolved = 0;
  for (const Shape& shape : commonShapes()) {
    for (double offset = -20; offset <= 20; offset += 2.5) {
      const auto tab = PeelTab::resolve(shape.path, shape.size, shape.radius, offset);
      // Steps of 2.5 are exact in binary, so the ninth pass from -20 hits 0 exactly and the
      // comparison is sound.
      if (offset == 0) {
        EXPECT_TRUE(tab) << shape.name;
      }
      // Away from offset 0 a shape may refuse the tab. The count at the end keeps the test from
      // passing because everything was refused.
      if (!tab) continue;
      ++resolved;
      const Subpath& perf = tab->perfPath.subpaths.at(0);
      const Subpath& chord = tab->kissChord.subpaths.at(0);
      ASSERT_TRUE(perf.isClosed);
      ASSERT_FALSE(chord.isClosed);
      // Nodes 0 to 51 trace the tab from one end of the chord to the other, so this has to hold
      // before node 51 is read.
      ASSERT_GE(perf.nodes.size(), 52u);
      EXPECT_EQ(perf.nodes[0].point, chord.nodes.front().point);
      EXPECT_EQ(perf.nodes[51].point, chord.nodes.back().point);
      // The two ends lie on the outline itself, where rounding could put them on either side, so
      // the loop checks only points between them.
      for (std::size_t i = 1; i < 50; ++i) {
        EXPECT_FALSE(insideOutline(shape, inMM(perf.nodes[i].point, shape.size)))
            << shape.name << " offset " << offset << " point " << i;
      }
      const Point middle = inMM(tab->contentCenterNormalized, shape.size);
      EXPECT_FALSE(insideOutline(shape, middle)) << shape.name << " offset " << offset;
    }
  }
  // 13 shapes at 17 offsets make 221 attempts, so close to half of them must give a tab.
  EXPECT_GT(resolved, 100);
}

TEST(PeelTabResolve, GatesAndDegenerateOutlines) {
  const CutPath square = CutPath::unitRectangle();
  // r = 6: half span 6.4, so the perimeter must exceed 38.4.
  EXPECT_TRUE(PeelTab::resolve(square, {10, 10}, 6, 0));
  // A 9 mm square has a perimeter of 36, short of 38.4, while the 10 mm square above has 40.
  EXPECT_FALSE(PeelTab::resolve(square, {9, 9}, 6, 0));
  EXPECT_FALSE(PeelTab::resolve(square, {30, 30}, 0.5, 0));
  EXPECT_FALSE(PeelTab::resolve(square, {0.5, 30}, 6, 0));
  // A NaN offset must be refused rather than carried into the coordinates.
  EXPECT_FALSE(PeelTab::resolve(square, {30, 30}, 6, std::nan("")));
  EXPECT_FALSE(PeelTab::resolve(square, {INFINITY, 30}, 6, 0));
  // The same four corners as the square, but not closed: only a closed outline can carry a tab.
  const CutPath open{{Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false)}};
  EXPECT_FALSE(PeelTab::resolve(open, {30, 30}, 6, 0));
  const CutPath twoNodes{{Subpath::fromPoints({{0, 0}, {1, 1}}, true)}};
  EXPECT_FALSE(PeelTab::resolve(twoNodes, {30, 30}, 6, 0));
}

TEST(PeelTabResolve, ContentBoxAndAnglesFollowTheTab) {
  for (const Shape& shape : commonShapes()) {
    const auto tab = PeelTab::resolve(shape.path, shape.size, shape.radius, 0);
    ASSERT_TRUE(tab) << shape.name;
    const Subpath& chord = tab->kissChord.subpaths[0];
    const Point a = inMM(chord.nodes.front().point, shape.size);
    const Point b = inMM(chord.nodes.back().point, shape.size);
    const double c = distance(a, b);
    EXPECT_NEAR(tab->tangentAngle, std::atan2(b.y - a.y, b.x - a.x), 1e-9) << shape.name;
    // The box stays within the tab: never wider than the chord allows nor than the head.
    EXPECT_LE(tab->contentBoxSizeMM.width, 0.62 * c + 1e-9) << shape.name;
    // For radius 6 the height must lie between 4.158 and 5.544 mm.
    EXPECT_GE(tab->contentBoxSizeMM.height, 0.42 * 1.65 * shape.radius - 1e-9) << shape.name;
    EXPECT_LE(tab->contentBoxSizeMM.height, 0.42 * 2.2 * shape.radius + 1e-9) << shape.name;
    // The remainder brings the difference into -pi to pi, so a right angle passes whichever side
    // the tab points to and however the two angles wrapped.
    EXPECT_NEAR(std::abs(std::remainder(tab->outwardAngle - tab->tangentAngle, 2 * M_PI)), M_PI / 2,
                1e-9);
    // The side is judged by the chord's middle: left when it falls in the left half of the
    // sticker's width.
    EXPECT_EQ(tab->attachesOnLeftSide, (a.x + b.x) / 2 / shape.size.width < 0.5) << shape.name;
  }
}

TEST(PeelTabResolve, LateralOffsetMovesAlongTheOutlineAndWraps) {
  const CutPath circle = circlePath();
  const auto base = PeelTab::resolve(circle, {30, 30}, 6, 0);
  ASSERT_TRUE(base);
  // The ring's perimeter in millimetres.
  std::vector<Point> ring = circle.subpaths[0].flattened(0.0015);
  double length = 0;
  // The modulo adds the closing edge. Without it the length would fall short of a full turn and
  // the wrapped tab would miss the first by that much.
  for (std::size_t i = 0; i < ring.size(); ++i) {
    length += distance(inMM(ring[i], {30, 30}), inMM(ring[(i + 1) % ring.size()], {30, 30}));
  }
  const auto wrapped = PeelTab::resolve(circle, {30, 30}, 6, length);
  ASSERT_TRUE(wrapped);
  EXPECT_NEAR(wrapped->kissChord.subpaths[0].nodes[0].point.x,
              base->kissChord.subpaths[0].nodes[0].point.x, 1e-9);
  EXPECT_NEAR(wrapped->kissChord.subpaths[0].nodes[0].point.y,
              base->kissChord.subpaths[0].nodes[0].point.y, 1e-9);
  // A small offset moves the tab's start that far round the outline.
  const auto moved = PeelTab::resolve(circle, {30, 30}, 6, 3);
  ASSERT_TRUE(moved);
  const Point before = inMM(base->kissChord.subpaths[0].nodes[0].point, {30, 30});
  const Point after = inMM(moved->kissChord.subpaths[0].nodes[0].point, {30, 30});
  // The offset runs along the curve but this measures straight across. On a 15 mm radius, 3 mm of
  // arc has a chord of 2.995 mm, well within the tolerance.
  EXPECT_NEAR(distance(before, after), 3, 0.05);
}

TEST(PeelTabResolve, MovedTabThatWouldCutInGivesNothing) {
  // Moved onto the middle of a 50 mm square's straight side the tab is fine; moved so that
  // its stretch wraps a star's tip, it would cut the tip off.
  const auto onSide = PeelTab::resolve(CutPath::unitRectangle(), {50, 50}, 6, 25);
  EXPECT_TRUE(onSide);
  // Of the 61 offsets at least one must be refused; which ones is left open.
  int refused = 0;
  for (double offset = -30; offset <= 30; offset += 1) {
    if (!PeelTab::resolve(starPath(), {50, 50}, 6, offset)) ++refused;
  }
  EXPECT_GT(refused, 0);
}

// Compares every stride-th node with the stored points; nodes past the last one are not looked at.
// With stride 3, 18 points reach node 51, the tab's end. A failed assertion here leaves only this
// helper, and the calling test goes on.
void expectPoints(const Subpath& subpath, std::size_t stride, const std::vector<Point>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_LT(i * stride, subpath.nodes.size());
    // The stored values have six decimals, so rounding alone can account for 5e-7 of the
    // difference.
    EXPECT_NEAR(subpath.nodes[i * stride].point.x, expected[i].x, 2e-6) << "point " << i * stride;
    EXPECT_NEAR(subpath.nodes[i * stride].point.y, expected[i].y, 2e-6) << "point " << i * stride;
  }
}

// Stored shapes of three tabs, every third point of the perforation from its start to the
// tab's end, and the whole kiss chord, so a change that moves a tab cannot pass unseen.
TEST(PeelTabResolve, GoldenTabs) {
  const auto square = PeelTab::resolve(CutPath::unitRectangle(), {20, 20}, 6, 0);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->perfPath.subpaths[0].nodes.size(), 55u);
  expectPoints(square->perfPath.subpaths[0], 3,
               {{0.751429, 0.000000},
                {0.806419, -0.014752},
                {0.877118, -0.019308},
                {0.945193, -0.032284},
                {1.087589, -0.107295},
                {1.272772, -0.205691},
                {1.328423, -0.224763},
                {1.386667, -0.216492},
                {1.434807, -0.182679},
                {1.462350, -0.130697},
                {1.463292, -0.071877},
                {1.437427, -0.019039},
                {1.351929, 0.048960},
                {1.184125, 0.174724},
                {1.096771, 0.246309},
                {1.059252, 0.307113},
                {1.025220, 0.365701},
                {1.000000, 0.391429}});
  // The chord bends round the corner: 0.248571 of 20 mm along the top and 0.391429 down the side,
  // 4.97 + 7.83 = 12.8 mm, twice the half span of 6.4.
  expectPoints(square->kissChord.subpaths[0], 1,
               {{0.751429, 0.000000}, {1.000000, 0.000000}, {1.000000, 0.391429}});

  const auto circle = PeelTab::resolve(circlePath(), {30, 30}, 6, 0);
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->perfPath.subpaths[0].nodes.size(), 107u);
  expectPoints(circle->perfPath.subpaths[0], 3,
               {{0.967767, 0.675335},
                {0.973747, 0.702088},
                {0.964573, 0.734457},
                {0.968299, 0.769342},
                {1.019666, 0.845760},
                {1.083277, 0.942910},
                {1.107490, 0.982422},
                {1.111126, 1.028621},
                {1.093392, 1.071434},
                {1.058154, 1.101530},
                {1.013094, 1.112348},
                {0.968033, 1.101530},
                {0.910527, 1.062073},
                {0.813376, 0.998462},
                {0.757626, 0.963892},
                {0.723235, 0.967583},
                {0.692393, 0.974823},
                {0.675335, 0.967767}});
  // The chord follows the arc and is symmetric about the diagonal, so its second half is the first
  // with x and y swapped.
  expectPoints(circle->kissChord.subpaths[0], 1,
               {{0.967767, 0.675335},
                {0.960708, 0.694623},
                {0.939653, 0.738330},
                {0.914608, 0.779555},
                {0.885824, 0.818046},
                {0.853553, 0.853553},
                {0.818046, 0.885824},
                {0.779555, 0.914608},
                {0.738330, 0.939653},
                {0.694623, 0.960708},
                {0.675335, 0.967767}});

  const auto star = PeelTab::resolve(starPath(), {50, 50}, 6, 0);
  ASSERT_TRUE(star);
  EXPECT_EQ(star->perfPath.subpaths[0].nodes.size(), 62u);
  expectPoints(star->perfPath.subpaths[0], 3,
               {{0.639945, 0.345492},
                {0.648757, 0.332493},
                {0.666383, 0.324289},
                {0.679602, 0.308750},
                {0.691049, 0.256279},
                {0.706505, 0.190932},
                {0.713201, 0.163038},
                {0.731831, 0.141225},
                {0.758333, 0.130248},
                {0.786931, 0.132499},
                {0.811389, 0.147487},
                {0.826378, 0.171945},
                {0.834537, 0.212714},
                {0.849993, 0.278061},
                {0.859388, 0.315493},
                {0.875545, 0.327240},
                {0.891701, 0.335694},
                {0.895945, 0.345492}});
  // Two nodes are enough because the whole stretch lies on one straight edge: 0.256 of 50 mm is
  // again 12.8 mm.
  expectPoints(star->kissChord.subpaths[0], 1, {{0.639945, 0.345492}, {0.895945, 0.345492}});
}

}  // namespace
}  // namespace glimra
