/*
 * Checks the reading of SVG path data and of basic shapes into subpaths, from splitting the text
 * into tokens up to finished nodes with handles. Commands, curves and arcs are tested in turn,
 * often by comparing two spellings of the same path that must give equal subpaths. The shape tests
 * pass attribute maps directly, with no XML around them. Bad input never raises an error here: a
 * path keeps what came before the fault, and a shape gives no subpath.
 */
#include "model/svg_path_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace glimra {
namespace {

// Keeps the subpaths apart but drops handles and the closed flag, so those need checks of their
// own.
std::vector<std::vector<Point>> anchors(const std::vector<Subpath>& subpaths) {
  std::vector<std::vector<Point>> out;
  for (const auto& s : subpaths) {
    out.emplace_back();
    for (const auto& n : s.nodes) out.back().push_back(n.point);
  }
  return out;
}

TEST(SVGPathData, Tokenising) {
  using Tokens = std::vector<std::string_view>;
  // A minus sign starts a new number without a separator, except right after an exponent's e, as
  // the next case shows; a second decimal point starts one too.
  EXPECT_EQ(tokenizeSVGPathData("M0,0L10-5"), (Tokens{"M", "0", "0", "L", "10", "-5"}));
  EXPECT_EQ(tokenizeSVGPathData("M0 0L1e-5,2"), (Tokens{"M", "0", "0", "L", "1e-5", "2"}));
  EXPECT_EQ(tokenizeSVGPathData("M.5.5"), (Tokens{"M", ".5", ".5"}));
  EXPECT_EQ(parseSVGNumberList("1,2 x 3e2\t-4-5"), (std::vector<double>{1, 2, 300, -4, -5}));
  // The odd coordinate at the end has no partner and is dropped.
  EXPECT_EQ(parseSVGPoints("10,10 20,20 30"), (std::vector<Point>{{10, 10}, {20, 20}}));
}

TEST(SVGPathData, CommandsAndStopping) {
  using Anchors = std::vector<std::vector<Point>>;
  const std::pair<const char*, Anchors> cases[] = {
      {"M10 20 30 40", {{{10, 20}, {30, 40}}}},
      {"m10 20 30 40", {{{10, 20}, {40, 60}}}},
      {"M0 0 L10 0 L10 10 Z", {{{0, 0}, {10, 0}, {10, 10}}}},
      {"M0 0 L10 0 L10 10 L0 0 Z", {{{0, 0}, {10, 0}, {10, 10}}}},
      {"M0 0 L10 0 L10 0 L20 0", {{{0, 0}, {10, 0}, {20, 0}}}},
      {"M0 0 L10 10 M20 20", {{{0, 0}, {10, 10}}}},
      {"M0 0 L10 10 20", {{{0, 0}, {10, 10}}}},
      {"M0 0 X5 5 L1 1", {}},
      {"L5 5 L6 6", {{{5, 5}, {6, 6}}}},
      {"M0 0 H5 V5 h-5 v-5", {{{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}}},
      {"M0 0 Z", {}},
      {"M5 5", {}},
      {"M0 0 A0 5 0 0 1 10 0", {{{0, 0}, {10, 0}}}},
      {"M0 0 A5 5 0 0 1 0 0 L1 1", {{{0, 0}, {1, 1}}}},
      {"M0 0 L1e999 0 L5 5", {}},
  };
  // Reading stops at an unknown command, an incomplete pair or a number that overflows, and a
  // subpath left with a single point is dropped: "M0 0 X5 5 L1 1" therefore gives nothing.
  // Repeated points merge, and Z also removes a last point equal to the first, while an open path
  // returning to its start keeps it.
  for (const auto& [data, expected] : cases)
    EXPECT_EQ(anchors(parseSVGPathData(data)), expected) << data;

  const auto closed = parseSVGPathData("M0 0 L10 0 L10 10 Z");
  EXPECT_TRUE(closed[0].isClosed);
}

TEST(SVGPathData, CurvesKeepTheirHandles) {
  const auto loop = parseSVGPathData("M0 0 C0 -5 10 -5 10 0 C10 5 0 5 0 0 Z");
  ASSERT_EQ(loop.size(), 1u);
  ASSERT_EQ(loop[0].nodes.size(), 2u);
  // The second curve ends on the start point, so closing merges the two nodes and the first one
  // takes over the arriving handle (0, 5).
  EXPECT_EQ(loop[0].nodes[0], (CutNode{{0, 0}, Point{0, 5}, Point{0, -5}}));
  EXPECT_EQ(loop[0].nodes[1], (CutNode{{10, 0}, Point{10, -5}, Point{10, 5}}));

  const auto quad = parseSVGPathData("M0 0 Q10 0 10 10");
  // A quadratic becomes a cubic whose handles lie two thirds of the way from each end to the
  // control point: 10 * 2/3 going out, and 10 - 10 * 2/3 = 10/3 coming in.
  EXPECT_NEAR(quad[0].nodes[0].outHandle->x, 20.0 / 3, 1e-12);
  EXPECT_EQ(quad[0].nodes[0].outHandle->y, 0);
  EXPECT_EQ(quad[0].nodes[1].point, (Point{10, 10}));
  EXPECT_NEAR(quad[0].nodes[1].inHandle->y, 10.0 / 3, 1e-12);
  EXPECT_FALSE(quad[0].nodes[1].outHandle);

  // S after Q does not reflect; T after T does.
  const auto mixed = parseSVGPathData("M0 0 Q5 5 10 0 S20 5 30 0");
  // With nothing to reflect, the handle falls on the anchor itself.
  EXPECT_EQ(mixed[0].nodes[1].outHandle, (Point{10, 0}));
  const auto smooth = parseSVGPathData("M0 0 Q5 5 10 0 T20 0 T30 0");
  // Each T mirrors the previous control point about the current point: (5, 5) about (10, 0) gives
  // (15, -5), and that about (20, 0) gives (25, 5).
  const auto explicitQuads = parseSVGPathData("M0 0 Q5 5 10 0 Q15 -5 20 0 Q25 5 30 0");
  EXPECT_EQ(smooth, explicitQuads);
  EXPECT_EQ(parseSVGPathData("M0 0 c1 1 2 2 3 0 s4 -2 5 0"),
            parseSVGPathData("M0 0 C1 1 2 2 3 0 C4 -2 7 -2 8 0"));
}

TEST(SVGPathData, ArcsAreFlattenedOnTheirCircle) {
  for (const bool sweep : {true, false}) {
    const std::string data = std::string("M0 0 A5 5 0 0 ") + (sweep ? "1" : "0") + " 10 0";
    const auto arc = parseSVGPathData(data);
    ASSERT_EQ(arc.size(), 1u);
    // The half circle is cut into 45 steps of 4 degrees, which makes 46 nodes with the start.
    ASSERT_EQ(arc[0].nodes.size(), 46u) << data;
    // The end point is compared exactly, since rounding there would leave a gap to whatever
    // follows.
    EXPECT_EQ(arc[0].nodes.back().point, (Point{10, 0}));
    for (std::size_t i = 1; i + 1 < arc[0].nodes.size(); ++i) {
      const Point p = arc[0].nodes[i].point;
      EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-9);
      EXPECT_TRUE(sweep ? p.y < 0 : p.y > 0) << data;
    }
  }
  // Radii too small are scaled up; flags may be written without separators.
  const auto reference = parseSVGPathData("M0 0 A5 5 0 0 1 10 0");
  // A chord of 10 needs a radius of at least 5, so the radius of 1 grows to that and gives the
  // same arc.
  const auto small = parseSVGPathData("M0 0 A1 1 0 0 1 10 0");
  ASSERT_EQ(small[0].nodes.size(), reference[0].nodes.size());
  for (std::size_t i = 0; i < small[0].nodes.size(); ++i) {
    EXPECT_NEAR(small[0].nodes[i].point.x, reference[0].nodes[i].point.x, 1e-9);
    EXPECT_NEAR(small[0].nodes[i].point.y, reference[0].nodes[i].point.y, 1e-9);
  }
  // A flag is a single digit, so "0110" reads as the flags 0 and 1 and then the number 10.
  EXPECT_EQ(parseSVGPathData("M0 0 A5 5 0 0110 0"), reference);
  EXPECT_EQ(parseSVGPathData("M0 0a5 5 0 01.5.5"), parseSVGPathData("M0 0 a5 5 0 0 1 .5 .5"));
  // Huge but finite radii cannot blow up the step count.
  EXPECT_LE(parseSVGPathData("M0 0 A1e308 1e308 0 1 1 1e308 -1e308")[0].nodes.size(), 100u);
}

TEST(SVGShapes, AttributesToSubpaths) {
  // An absolute unit counts at 96 user units an inch, as a renderer draws it.
  EXPECT_EQ(anchors({*svgRectSubpath({{"width", "10"}, {"height", "0.5in"}})}),
            (std::vector<std::vector<Point>>{{{0, 0}, {10, 0}, {10, 48}, {0, 48}}}));
  const Subpath units =
      *svgRectSubpath({{"x", "25.4MM"}, {"y", "72pt"}, {"width", "3pc"}, {"height", "2.54cm"}});
  // 25.4 mm and 72 pt are an inch each, or 96 units; 3 pc add 48 to the x and 2.54 cm add 96 to
  // the y.
  const Point corners[] = {{96, 96}, {144, 96}, {144, 192}, {96, 192}};
  ASSERT_EQ(units.nodes.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(units.nodes[i].point.x, corners[i].x, 1e-9);
    EXPECT_NEAR(units.nodes[i].point.y, corners[i].y, 1e-9);
  }
  const auto rounded = *svgRectSubpath({{"width", "10"}, {"height", "10"}, {"rx", "20"}});
  ASSERT_EQ(rounded.nodes.size(), 8u);
  // The radius of 20 is cut to half the side, 5. The straight edges then have no length, and the
  // two nodes of the top edge coincide at (5, 0).
  EXPECT_EQ(rounded.nodes[0].point, rounded.nodes[1].point);
  EXPECT_EQ(rounded.nodes[0].point, (Point{5, 0}));
  EXPECT_EQ(rounded.nodes[0].inHandle, (Point{5 - 5 * kSVGKappa, 0}));

  const auto circle = *svgCircleSubpath({{"cx", "1"}, {"cy", "2"}, {"r", "3"}});
  EXPECT_TRUE(circle.isClosed);
  // Node 1 is the rightmost point, (1 + 3, 2), with its handles straight above and below it.
  EXPECT_EQ(circle.nodes[1],
            (CutNode{{4, 2}, Point{4, 2 - 3 * kSVGKappa}, Point{4, 2 + 3 * kSVGKappa}}));

  const std::pair<const char*, std::optional<Subpath>> none[] = {
      {"rect x=abc", svgRectSubpath({{"x", "abc"}, {"width", "1"}, {"height", "1"}})},
      {"rect no height", svgRectSubpath({{"width", "1"}})},
      {"rect 5 mm", svgRectSubpath({{"width", "5 mm"}, {"height", "1"}})},
      {"circle r=0", svgCircleSubpath({{"r", "0"}})},
      {"circle no r", svgCircleSubpath({})},
      {"ellipse no ry", svgEllipseSubpath({{"rx", "2"}})},
      {"line equal", svgLineSubpath({{"x1", "1"}, {"x2", "1"}})},
      {"polygon 2 points", svgPolySubpath({{"points", "10,10 20,20 30"}}, true)},
  };
  for (const auto& [what, shape] : none) EXPECT_FALSE(shape) << what;
  // The same points with the odd 30 dropped make a valid open line of two nodes, though a closed
  // polygon needs more.
  EXPECT_EQ(svgPolySubpath({{"points", "10,10 20,20 30"}}, false)->nodes.size(), 2u);
  // Shapes have no reference size here, so a percentage counts as its bare number.
  EXPECT_EQ(svgLineSubpath({{"x2", "50%"}})->nodes[1].point, (Point{50, 0}));
}

}  // namespace
}  // namespace glimra
