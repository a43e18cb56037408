/*
 * Checks the operations that derive a new outline from a CutPath: rounding corners, offsetting by
 * a margin, removing needles, smoothing and flattening to points. Paths are mostly in unit
 * coordinates, and rounding and offsetting also take a size that turns their radius or margin into
 * a share of the width and height. Results are compared with hand-written paths or, for small
 * margins, with corners computed independently by intersecting the moved edges. Inputs with
 * nothing to do come back unchanged, while offsets that cannot be made give an empty optional.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "model/cut_path.h"
#include "model/polygon_offset.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

CutNode corner(double x, double y) {
  return {{x, y}, std::nullopt, std::nullopt};
}

TEST(CornerRounding, UnitRectangleCornersBecomeArcsOfTheRadius) {
  // The radius is in the units of the size, not of the path: 2 is 2 / 40 = 0.05 of the width but 2
  // / 20 = 0.1 of the height, so the arcs are round only once scaled.
  const CutPath rounded = CutPath::unitRectangle().roundingCorners(2, {40, 20});
  ASSERT_EQ(rounded.subpaths.size(), 1u);
  const Subpath& s = rounded.subpaths[0];
  ASSERT_EQ(s.nodes.size(), 8u);
  EXPECT_TRUE(s.isClosed);
  // Handle length for a quarter circle of radius 2, about 1.1046. Measured from the tangent point
  // towards the corner, it leaves 2 - 1.1046 = 0.8954, which is 0.0448 of the height and 0.0224 of
  // the width.
  const double handle = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * 2;
  // Corner (0, 0): towards the previous corner (0, 1), then towards the next (1, 0).
  EXPECT_NEAR(s.nodes[0].point.x, 0, 1e-12);
  EXPECT_NEAR(s.nodes[0].point.y, 2.0 / 20, 1e-12);
  EXPECT_FALSE(s.nodes[0].inHandle);
  EXPECT_NEAR(s.nodes[0].outHandle->y, (2 - handle) / 20, 1e-12);
  EXPECT_NEAR(s.nodes[1].point.x, 2.0 / 40, 1e-12);
  EXPECT_NEAR(s.nodes[1].inHandle->x, (2 - handle) / 40, 1e-12);
  EXPECT_FALSE(s.nodes[1].outHandle);
}

TEST(CornerRounding, LargeRadiusStopsShortOfTheMiddleOfTheEdge) {
  const CutPath rounded = CutPath::unitRectangle().roundingCorners(100, {10, 10});
  ASSERT_EQ(rounded.subpaths[0].nodes.size(), 8u);
  // Each corner may use up to 0.49 of an edge, so the arcs at both ends of the top edge leave 0.02
  // of it straight and their nodes never meet or cross.
  EXPECT_NEAR(rounded.subpaths[0].nodes[1].point.x, 0.49, 1e-12);
  EXPECT_NEAR(rounded.subpaths[0].nodes[2].point.x, 0.51, 1e-12);
}

TEST(CornerRounding, OnlyCornersBetweenStraightSegmentsAreRounded) {
  // Node 1 has a handle; node 2's neighbour faces it with one; an open path's ends stay.
  CutPath path{{Subpath{{corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)}, false}}};
  path.subpaths[0].nodes[1].outHandle = Point{1, 0.5};
  const CutPath rounded = path.roundingCorners(0.1, {10, 10});
  EXPECT_EQ(rounded, path);
  // Two nodes enclose no corner, so the path comes back as it was, as it does below for a
  // negligible radius and for a size without width.
  const CutPath twoNodes{{Subpath{{corner(0, 0), corner(1, 0)}, true}}};
  EXPECT_EQ(twoNodes.roundingCorners(1, {10, 10}), twoNodes);
  EXPECT_EQ(CutPath::unitRectangle().roundingCorners(1e-10, {10, 10}), CutPath::unitRectangle());
  EXPECT_EQ(CutPath::unitRectangle().roundingCorners(1, {0, 10}), CutPath::unitRectangle());
}

TEST(CutPathOffset, GrowsSquaresOutwardWhateverTheirDirection) {
  const CutPath forward = CutPath::unitRectangle();
  // The same square listed the other way round, which flips the sign of its area; a positive
  // margin must still grow it.
  const CutPath backward{{Subpath::fromPoints({{0, 1}, {1, 1}, {1, 0}, {0, 0}}, true)}};
  for (const CutPath& path : {forward, backward}) {
    const auto grown = path.offset(1, {10, 20});
    ASSERT_TRUE(grown);
    const Rect box = grown->bounds({10, 20});
    // The margin is added on both sides: 10 + 2 and 20 + 2. Four nodes mean the corners are
    // extended to a point, not rounded.
    EXPECT_NEAR(box.width, 12, 1e-9);
    EXPECT_NEAR(box.height, 22, 1e-9);
    EXPECT_EQ(grown->subpaths[0].nodes.size(), 4u);
  }
}

TEST(CutPathOffset, DegenerateInputs) {
  // Equality with an optional also requires that it holds a path, so a negligible margin succeeds
  // with the input itself, unlike the failures below.
  EXPECT_EQ(CutPath::unitRectangle().offset(1e-10, {10, 10}), CutPath::unitRectangle());
  EXPECT_FALSE(CutPath{}.offset(1, {10, 10}));
  EXPECT_FALSE((CutPath{{Subpath::fromPoints({{0.5, 0.5}}, true)}}.offset(1, {10, 10})));
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(CutPath::unitRectangle().offset(1, {inf, 10}));
  const CutPath broken{{Subpath::fromPoints({{0, 0}, {std::nan(""), 0}, {1, 1}}, true)}};
  EXPECT_FALSE(broken.offset(1, {10, 10}));
}

TEST(CutPathOffset, KeepsOpenSubpathsOpenAndDropsTooSmallOnes) {
  // At size 10 the second subpath is a triangle with legs of 0.5, too small to survive moving its
  // edges in by 1. The open one keeps its place and stays open.
  const CutPath path{{Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false),
                      Subpath::fromPoints({{0.4, 0.4}, {0.45, 0.4}, {0.45, 0.45}}, true)}};
  const auto shrunk = path.offset(-1, {10, 10});
  ASSERT_TRUE(shrunk);
  ASSERT_EQ(shrunk->subpaths.size(), 1u);
  EXPECT_FALSE(shrunk->subpaths[0].isClosed);
}

// Where the edges either side of `p`, each moved `by` out of the polygon (into it when
// negative), meet; held within four distances of `p`, as a sharp tip is.
Point movedCorner(Point previous, Point p, Point next, double by, double area) {
  const double outwards = area < 0 ? 1 : -1;  // (e.y, -e.x) points out of a negative area
  // For the edge (40, 0) with `outwards` 1 and `by` 0.02 this gives (0, -40) / 40 * 0.02 = (0,
  // -0.02). The edge must have a length, or the division fails.
  const auto normal = [&](Point e) { return Point{e.y, -e.x} / length(e) * outwards * by; };
  const Point u = p - previous;
  const Point v = next - p;
  const Point from = previous + normal(u);
  const Point to = p + normal(v);
  // Intersects the two moved lines, so the edges must not be parallel. At corner (0, 0) of the 40
  // square, moved 0.02 outwards, `from` is (-0.02, 40), `to` is (0, -0.02) and the factor is
  // 1600.8 / 1600 = 1.0005, which gives (-0.02, -0.02).
  const Point x = from + u * (cross(to - from, v) / cross(u, v));
  const double reach = distance(x, p);
  // Tips sharper than about 29 degrees would reach further than this. The last corner of the open
  // stroke, about 12 degrees, would move some 9.6 margins and is pulled back to 4 along the same
  // direction.
  const double limit = 4 * std::abs(by);
  return reach > limit ? p + (x - p) * (limit / reach) : x;
}

struct MillimetreShape {
  const char* name;
  std::vector<Point> points;  // millimetres
  Size size;
  bool isClosed;
};

// The shape offset by `margin` is the ring of its moved corners, in its own order.
void expectMovedCorners(const MillimetreShape& shape, double margin) {
  std::vector<Point> unit;
  // Paths hold shares of the size, so the millimetres are divided out here and multiplied back in
  // before comparing.
  for (const Point& p : shape.points)
    unit.push_back({p.x / shape.size.width, p.y / shape.size.height});
  const std::optional<CutPath> cut =
      CutPath{{Subpath::fromPoints(unit, shape.isClosed)}}.offset(margin, shape.size);
  // A failed ASSERT returns from this helper only, so the caller's loop still goes on to its next
  // margin.
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->subpaths.size(), 1u);
  EXPECT_EQ(cut->subpaths[0].isClosed, shape.isClosed);
  const std::vector<CutNode>& nodes = cut->subpaths[0].nodes;
  const std::size_t n = shape.points.size();
  ASSERT_EQ(nodes.size(), n);
  const double area = PolygonOffset::signedArea(shape.points);
  for (std::size_t k = 0; k < n; ++k) {
    // Neighbours wrap round for the open stroke too: its ends are moved as if an edge joined them,
    // though the result stays open.
    const Point expected = movedCorner(shape.points[ringPrevious(k, n)], shape.points[k],
                                       shape.points[ringNext(k, n)], margin, area);
    const Point actual{nodes[k].point.x * shape.size.width, nodes[k].point.y * shape.size.height};
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << "corner " << k;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << "corner " << k;
  }
}

// A margin of a few thousandths of a millimetre moves every edge by exactly that much, as a
// large one does, and an open stroke's cut leaves out the edge the stroke does not have.
TEST(CutPathOffset, MarginsOfAFewThousandthsOfAMillimetreMoveEveryEdge) {
  const double side = 20 * std::numbers::sqrt2;
  const double height = 7 * std::numbers::pi;
  const MillimetreShape shapes[] = {
      {"square", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {40, 40}, true},
      {"rectangle of irrational sides",
       {{0, 0}, {side, 0}, {side, height}, {0, height}},
       {side, height},
       true},
      {"open stroke",
       {{6.3766, 9.7183}, {1.9895, 17.0328}, {30.8629, 5.5285}},
       {51.01, 24.79},
       false},
  };
  for (const MillimetreShape& shape : shapes) {
    // Negative margins shrink the shape. Even the smallest, 0.0004, is far above the 1e-9
    // tolerance, so an edge left where it was would fail.
    for (const double margin :
         {-0.02, -0.01, -0.004, -0.001, -0.0004, 0.0004, 0.001, 0.004, 0.01, 0.02, 0.024, 0.03}) {
      SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(margin));
      expectMovedCorners(shape, margin);
    }
  }
}

TEST(Needles, ComeOutWithWhatTheyRetraceAndTheRestStaysNodeForNode) {
  // A circle of four cubic arcs written from its top round to its top again and then down a
  // line to its centre: the two tops become one node, arriving and leaving on their curves.
  const CutPath circle = testing::circlePath();
  std::vector<CutNode> written = circle.subpaths[0].nodes;
  std::rotate(written.begin(), written.begin() + 3, written.end());  // the top first
  // Copied before the front loses its in handle, so this second top keeps the arriving curve and
  // the front keeps the leaving one. Cleaning has to join both halves into one node.
  CutNode top = written.front();
  top.outHandle.reset();
  written.front().inHandle.reset();
  written.push_back(top);
  written.push_back(CutNode{{0.5, 0.5}});
  const CutPath centred{{Subpath{written, true}}};
  const CutPath cleaned = centred.withoutNeedles();
  ASSERT_EQ(cleaned.subpaths.size(), 1u);
  std::vector<CutNode> expected = circle.subpaths[0].nodes;
  std::rotate(expected.begin(), expected.begin() + 3, expected.end());
  EXPECT_EQ(cleaned.subpaths[0].nodes, expected);

  const auto closed = [](std::vector<Point> points) {
    return CutPath{{Subpath::fromPoints(points, true)}};
  };
  const CutPath square = closed({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  struct Case {
    const char* name;
    CutPath path;
    CutPath cleaned;
  };
  // An empty result means the whole subpath was needle and has been dropped. A slit into the shape
  // goes when its ends are 0.00005 apart and stays at 0.0002; a spike outwards of that same
  // 0.00005 stays, since it adds area of its own. In "spur back short" only the retraced part from
  // y = 0.1 to 0.5 goes, leaving a side from (0.5, 0) to (0.5, 0.1). Open subpaths are left alone
  // even when they retrace themselves.
  const std::vector<Case> cases{
      {"needle alone", closed({{0, 0}, {1, 1}}), {}},
      {"needle and back twice", closed({{0, 0}, {1, 1}, {0, 0}, {1, 1}}), {}},
      {"spur leaving a corner", closed({{0, 0}, {1, 0}, {1, -1}, {1, 0}, {1, 1}, {0, 1}}), square},
      // The way back stops short of where the way out began: the side goes on from there.
      {"spur back short",
       closed({{0, 0}, {0.5, 0}, {0.5, 0.5}, {0.5, 0.1}, {1, 0.1}, {1, 1}, {0, 1}}),
       closed({{0, 0}, {0.5, 0}, {0.5, 0.1}, {1, 0.1}, {1, 1}, {0, 1}})},
      {"thin spike", closed({{0, 0}, {1, 0}, {1.001, -1}, {1.002, 0}, {2, 0}, {2, 1}}),
       closed({{0, 0}, {1, 0}, {1.001, -1}, {1.002, 0}, {2, 0}, {2, 1}})},
      // A slit whose way back was written with rounded decimals: the ends are one node.
      {"slit back a hair aside",
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 0.4}, {0.50005, 1}, {0, 1}}),
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}})},
      {"slit in steps back a hair aside",
       closed({{0, 0},
               {1, 0},
               {1, 1},
               {0.5, 1},
               {0.5, 0.7},
               {0.5, 0.4},
               {0.49993, 0.7},
               {0.50004, 1},
               {0, 1}}),
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}})},
      // As thin, but ink of its own, or wider than rounding leaves: cut as drawn.
      {"spike out a hair wide",
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 1.6}, {0.50005, 1}, {0, 1}}),
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 1.6}, {0.50005, 1}, {0, 1}})},
      {"slit two hairs wide",
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 0.4}, {0.5002, 1}, {0, 1}}),
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 0.4}, {0.5002, 1}, {0, 1}})},
      {"open needle", CutPath{{Subpath::fromPoints({{0, 0}, {1, 1}, {0, 0}}, false)}},
       CutPath{{Subpath::fromPoints({{0, 0}, {1, 1}, {0, 0}}, false)}}},
      {"square", square, square},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path.withoutNeedles(), c.cleaned) << c.name;
}

TEST(Smoothing, CornersStaySharpAndRoundPolygonsGetHandles) {
  // The last point repeats the first and is merged with it, which leaves four nodes. Their 90
  // degree turns stay sharp, while the 30 degree turns of the dodecagon below are smoothed.
  const auto square = Subpath::smoothBezier({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  ASSERT_EQ(square.size(), 1u);
  ASSERT_EQ(square[0].nodes.size(), 4u);
  for (const CutNode& node : square[0].nodes) EXPECT_TRUE(!node.inHandle && !node.outHandle);

  const auto dodecagon = Subpath::smoothBezier(testing::circlePoints({0, 0}, 1, 12));
  ASSERT_EQ(dodecagon[0].nodes.size(), 12u);
  for (const CutNode& node : dodecagon[0].nodes) EXPECT_TRUE(node.inHandle && node.outHandle);

  EXPECT_TRUE(Subpath::smoothBezier({}).empty());
  // Two points are too few to smooth, yet they still come back as a closed subpath without
  // handles.
  const auto two = Subpath::smoothBezier({{0, 0}, {1, 1}});
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0], Subpath::fromPoints({{0, 0}, {1, 1}}, true));
}

TEST(Smoothing, NeighboursOfASharpVertexOnlyGetTheHandleFacingAway) {
  std::vector<Point> points = testing::circlePoints({0, 0}, 10, 16);
  points[0] = {30, 0};  // a spike among smooth vertices
  const Subpath s = Subpath::smoothBezier(points)[0];
  EXPECT_FALSE(s.nodes[0].inHandle || s.nodes[0].outHandle);
  // Node 1 follows the spike, so its in side faces it and stays straight; node 15 comes before the
  // spike, so there it is the out side.
  EXPECT_TRUE(s.nodes[1].outHandle && !s.nodes[1].inHandle);
  EXPECT_TRUE(s.nodes[15].inHandle && !s.nodes[15].outHandle);
  // Handles never reach beyond 0.4 of their edge.
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const Point next = s.nodes[(i + 1) % 16].point;
    if (s.nodes[i].outHandle) {
      EXPECT_LE(distance(*s.nodes[i].outHandle, s.nodes[i].point),
                0.4 * distance(next, s.nodes[i].point) + 1e-12);
    }
  }
}

TEST(Smoothing, SmoothedRebuildsClosedSubpathsOnly) {
  const CutPath open{{Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false)}};
  EXPECT_EQ(open.smoothed(), open);
  // The rectangle is closed and does get rebuilt, but its square corners stay sharp, so the result
  // is equal.
  EXPECT_EQ(CutPath::unitRectangle().smoothed(), CutPath::unitRectangle());
}

TEST(AutoSmooth, GivesSymmetricHandlesAlongTheNeighboursChord) {
  const CutPath smooth = CutPath::unitRectangle().autoSmoothAll();
  const CutNode& node = smooth.subpaths[0].nodes[0];  // neighbours (0, 1) and (1, 0)
  const double handle = 1 * 0.16;  // no handles before: 0.08, raised to the 0.16 minimum
  // The chord from (0, 1) to (1, 0) gives the direction (0.7071, -0.7071). The out handle is then
  // (0.1131, -0.1131) and the in handle its mirror image, as the node sits at the origin.
  const Point u = Point{1, -1} / std::sqrt(2.0);
  EXPECT_NEAR(node.outHandle->x, (u * handle).x, 1e-12);
  EXPECT_NEAR(node.inHandle->y, -(u * handle).y, 1e-12);

  const CutPath open{{Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false)}};
  EXPECT_EQ(open.autoSmoothAll(), open);
  // Coinciding neighbours: no direction, so no handles.
  Subpath pinched{{corner(0, 0), corner(1, 0), corner(0, 0), corner(-1, 0)}, true};
  pinched.nodes[1].inHandle = Point{0.5, 0.5};
  EXPECT_FALSE(pinched.autoSmoothedNode(1).inHandle);
}

TEST(Flattening, StraightSidesGiveTheirCornersOnly) {
  // The first corner is not repeated at the end, although the subpath is closed.
  EXPECT_EQ(CutPath::unitRectangle().subpaths[0].flattened(0.0015),
            (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_TRUE(Subpath{}.flattened(0.1).empty());
  EXPECT_EQ(Subpath::fromPoints({{2, 3}}, true).flattened(0.1), (std::vector<Point>{{2, 3}}));
}

TEST(Flattening, CurvesStayWithinToleranceAndFinerMeansMore) {
  Subpath arc{{corner(0, 0), corner(1, 0)}, false};
  // Both handles lie 0.001 off the chord, within the tolerance of 0.01, so the two ends are
  // enough.
  arc.nodes[0].outHandle = Point{0.3, 0.001};
  arc.nodes[1].inHandle = Point{0.7, 0.001};
  EXPECT_EQ(arc.flattened(0.01).size(), 2u);  // flat enough already

  // Now the curve rises to 0.75 * 0.5 = 0.375 above its chord and has to be divided.
  arc.nodes[0].outHandle = Point{0, 0.5};
  arc.nodes[1].inHandle = Point{1, 0.5};
  std::size_t previous = 0;
  for (const double tolerance : {0.1, 0.05, 0.01, 0.001, 0.0001}) {
    const std::size_t count = arc.flattened(tolerance).size();
    // Not strictly more, since two tolerances may be met by the same number of points.
    EXPECT_GE(count, previous) << tolerance;
    previous = count;
  }
}

TEST(Flattening, HostileToleranceAndCoordinatesStayBounded) {
  Subpath arc{{corner(0, 0), corner(1, 0)}, true};
  arc.nodes[0].outHandle = Point{0, 1};
  arc.nodes[1].inHandle = Point{1, 1};
  // A curve can never get within a tolerance of 0, and comparisons with NaN are false, so only a
  // cap ends the division: at most 65536 + 2 points.
  EXPECT_LE(arc.flattened(0).size(), (std::size_t{1} << 16) + 2);
  EXPECT_LE(arc.flattened(std::nan("")).size(), (std::size_t{1} << 16) + 2);
  arc.nodes[1].inHandle = Point{std::numeric_limits<double>::infinity(), 1};
  // A coordinate that is not finite gives no points at all rather than a partial outline.
  EXPECT_TRUE(arc.flattened(0.001).empty());
  // The list keeps an entry for both subpaths, although one has an infinite handle and the other
  // no nodes.
  EXPECT_EQ((CutPath{{arc, Subpath{}}}.flattenedSubpaths(0.01).size()), 2u);
}

}  // namespace
}  // namespace glimra
