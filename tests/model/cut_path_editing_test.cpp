/*
 * Checks how a CutPath changes when a node is toggled between smooth and corner or a segment is
 * split, and what the ready-made unit ellipse holds. The editing tests build a path from bare
 * points, edit it in place by subpath and node index, then read the nodes back. Computed handles
 * and curve points are compared within 1e-12, whole paths and corner nodes exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/cut_path.h"

namespace glimra {
namespace {

CutPath pathThrough(std::vector<Point> points, bool closed = true) {
  return CutPath{{Subpath::fromPoints(points, closed)}};
}

const CutNode& nodeOf(const CutPath& path, std::size_t index) {
  return path.subpaths[0].nodes[index];
}

TEST(CutPathEditing, ToggleSmoothSetsHandlesAlongTheNeighboursChord) {
  struct Case {
    const char* what;
    std::vector<Point> points;
    bool closed;
    std::size_t node;
    Point in;
    Point out;
  };
  // In the first case the neighbours are 0.9 and 0.3 away, so the handles are 0.3 / 3 = 0.1 long;
  // in the second, 0.01 / 3 is raised to 0.01. With two nodes both neighbours are one point, the
  // chord has no length and both handles land on the node. In the last the chord runs from (1, 1)
  // to (1, 0), so the out handle points towards negative y.
  const std::vector<Case> cases = {
      {"a third of the nearer neighbour",
       {{0.5, 0.5}, {1.4, 0.5}, {0.2, 0.5}},
       true,
       0,
       {0.4, 0.5},
       {0.6, 0.5}},
      {"never shorter than 0.01",
       {{0.5, 0.5}, {0.51, 0.5}, {0.49, 0.5}},
       true,
       0,
       {0.49, 0.5},
       {0.51, 0.5}},
      {"two nodes: no direction", {{0.2, 0.2}, {0.8, 0.2}}, false, 0, {0.2, 0.2}, {0.2, 0.2}},
      {"an open end wraps to the last node",
       {{0, 0}, {1, 0}, {1, 1}},
       false,
       0,
       {0, 1.0 / 3},
       {0, -1.0 / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CutPath path = pathThrough(c.points, c.closed);
    path.toggleNodeSmooth(0, c.node);
    const CutNode& node = nodeOf(path, c.node);
    ASSERT_TRUE(node.inHandle && node.outHandle);
    EXPECT_NEAR(node.inHandle->x, c.in.x, 1e-12);
    EXPECT_NEAR(node.inHandle->y, c.in.y, 1e-12);
    EXPECT_NEAR(node.outHandle->x, c.out.x, 1e-12);
    EXPECT_NEAR(node.outHandle->y, c.out.y, 1e-12);
  }
}

TEST(CutPathEditing, ToggleSmoothMakesAnyHandledNodeACorner) {
  CutPath path = pathThrough({{0, 0}, {1, 0}, {1, 1}});
  // One handle is enough for the toggle to clear the node instead of smoothing it.
  path.subpaths[0].nodes[1].outHandle = Point{1, 0.5};
  path.toggleNodeSmooth(0, 1);
  EXPECT_EQ(path, pathThrough({{0, 0}, {1, 0}, {1, 1}}));
  path.toggleNodeSmooth(3, 0);
  path.toggleNodeSmooth(0, 7);
  EXPECT_EQ(path, pathThrough({{0, 0}, {1, 0}, {1, 1}})) << "out of range changes nothing";
}

TEST(CutPathEditing, SplitOfAStraightSegmentInsertsACornerAtTheClampedParameter) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A parameter below 0 or NaN counts as 0, one above 1 as 1; the node is inserted even where it
  // coincides with an end.
  for (const auto& [t, x] :
       std::vector<std::pair<double, double>>{{0.5, 0.5}, {-2, 0}, {7, 1}, {nan, 0}}) {
    CutPath path = pathThrough({{0, 0}, {1, 0}, {1, 1}}, false);
    path.splitSegment(0, 0, t);
    ASSERT_EQ(path.subpaths[0].nodes.size(), 4u);
    EXPECT_EQ(nodeOf(path, 1), (CutNode{{x, 0}, std::nullopt, std::nullopt}));
  }
  CutPath closing = pathThrough({{0, 0}, {1, 0}, {1, 1}});
  // Segment 2 is the closing one, from (1, 1) back to (0, 0).
  closing.splitSegment(0, 2, 0.5);
  EXPECT_EQ(nodeOf(closing, 3).point, (Point{0.5, 0.5})) << "appended after the last node";

  CutPath single = pathThrough({{0, 0}});
  single.splitSegment(0, 0, 0.5);
  EXPECT_EQ(single.subpaths[0].nodes.size(), 1u);
}

TEST(CutPathEditing, SplitOfACurveKeepsItsShape) {
  CutPath path = pathThrough({{0, 0}, {1, 0}}, false);
  path.subpaths[0].nodes[0].outHandle = Point{0.2, 0.6};  // the other side stays straight
  // Taken before the split, which replaces this segment with its two pieces.
  const CubicSegment original = path.subpaths[0].segment(0);
  path.splitSegment(0, 0, 0.3);
  ASSERT_EQ(path.subpaths[0].nodes.size(), 3u);
  const auto at = [](const CubicSegment& s, double t) {
    const double u = 1 - t;
    return s.start * (u * u * u) + s.control1 * (3 * u * u * t) + s.control2 * (3 * u * t * t) +
           s.end * (t * t * t);
  };
  EXPECT_NEAR(nodeOf(path, 1).point.x, at(original, 0.3).x, 1e-12);
  EXPECT_NEAR(nodeOf(path, 1).point.y, at(original, 0.3).y, 1e-12);
  const Point onSecondHalf = at(path.subpaths[0].segment(1), 0.5);
  // The second piece covers 0.3 to 1 of the original, so its middle lies at 0.65 there.
  const Point expected = at(original, 0.3 + 0.7 * 0.5);
  EXPECT_NEAR(onSecondHalf.x, expected.x, 1e-12);
  EXPECT_NEAR(onSecondHalf.y, expected.y, 1e-12);
  EXPECT_TRUE(nodeOf(path, 2).inHandle) << "a half-straight segment gets both handles";
}

TEST(CutPathEditing, UnitEllipseIsTheInscribedCircle) {
  const CutPath& ellipse = CutPath::unitEllipse();
  ASSERT_EQ(ellipse.subpaths.size(), 1u);
  EXPECT_TRUE(ellipse.subpaths[0].isClosed);
  // Node 0 is the top; its handles reach 0.27614 to either side, which is 0.55228 of the radius
  // 0.5, the usual cubic approximation of a quarter circle.
  EXPECT_EQ(nodeOf(ellipse, 0),
            (CutNode{{0.5, 0}, Point{0.22385762508460322, 0}, Point{0.7761423749153968, 0}}));
  EXPECT_EQ(nodeOf(ellipse, 3).outHandle, (Point{0, 0.22385762508460322}));
}

}  // namespace
}  // namespace glimra
