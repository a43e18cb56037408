/*
 * Checks a cut path from its JSON form to the outline it draws. Node and handle coordinates are
 * fractions of the sticker's box, with 0 and 1 at its edges. The tests follow them through
 * decoding, comparison and hashing, node moves, bounds in a given size, and a painter path on the
 * sheet. The two small helpers at the top supply the paths, and no state is shared between tests.
 */
#include "model/cut_path.h"

#include <gtest/gtest.h>
#include <QPainterPath>

#include <unordered_set>

#include "model/placement.h"

namespace glimra {
namespace {

CutPath decodePath(const std::string& text) {
  return CutPath::fromJson(json::parse(text));
}

// An open subpath with one curved segment whose handle pokes out of the unit box.
CutPath curvedPath() {
  Subpath s = Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false);
  // Handles are positions in the same unit coordinates as the points, not offsets from their node.
  // These two bend the first segment only; the second stays straight.
  s.nodes[0].outHandle = Point{0.5, -0.5};
  s.nodes[1].inHandle = Point{0.8, -0.2};
  return CutPath{{s}};
}

TEST(CutPathJson, FormAndRequiredKeys) {
  EXPECT_TRUE(decodePath("{}").subpaths.empty());
  // The key may be missing when read but is written even when the list is empty. A node leaves out
  // the handles it lacks.
  EXPECT_EQ(json::writeCompact(CutPath{}.toJson()), R"({"subpaths":[]})");
  EXPECT_EQ(json::writeCompact(CutNode{{0.25, 1}}.toJson()), R"({"point":[0.25,1.0]})");

  const CutPath curved = curvedPath();
  EXPECT_EQ(decodePath(json::writeCompact(curved.toJson())), curved);
  EXPECT_EQ(decodePath(json::writeCompact(CutPath::unitRectangle().toJson())),
            CutPath::unitRectangle());

  // In order: no isClosed, no nodes, a node without its point, a point with one coordinate, and a
  // coordinate given as a string. Each must throw rather than fall back to a default.
  for (const char* bad :
       {R"({"subpaths": [{"nodes": []}]})", R"({"subpaths": [{"isClosed": true}]})",
        R"({"subpaths": [{"nodes": [{"inHandle": [0, 0]}], "isClosed": true}]})",
        R"({"subpaths": [{"nodes": [{"point": [0]}], "isClosed": true}]})",
        R"({"subpaths": [{"nodes": [{"point": ["0", 1]}], "isClosed": true}]})"}) {
    EXPECT_THROW(decodePath(bad), json::DecodeError) << bad;
  }
  EXPECT_EQ(NodeID::fromJson(json::parse(R"({"subpath": 1, "node": 3})")), (NodeID{1, 3}));
}

TEST(CutPath, UnitRectangleIsComparedExactly) {
  CutPath reordered = CutPath::unitRectangle();
  std::swap(reordered.subpaths[0].nodes[0], reordered.subpaths[0].nodes[1]);
  EXPECT_NE(reordered, CutPath::unitRectangle());
  CutPath withHandle = CutPath::unitRectangle();
  withHandle.subpaths[0].nodes[2].inHandle = Point{1, 1};
  EXPECT_NE(withHandle, CutPath::unitRectangle());
  CutPath open = CutPath::unitRectangle();
  open.subpaths[0].isClosed = false;
  EXPECT_NE(open, CutPath::unitRectangle());
  // Topology leaves out whether a subpath is closed, though equality counts it.
  EXPECT_TRUE(open.hasSameTopology(CutPath::unitRectangle()));
  EXPECT_FALSE(curvedPath().hasSameTopology(CutPath::unitRectangle()));

  std::unordered_set<CutPath> set{CutPath::unitRectangle(), withHandle};
  EXPECT_EQ(set.count(CutPath::unitRectangle()), 1u);
  // 0.0 and -0.0 compare equal but differ in their bits, so a hash of the raw bits would let a set
  // hold equal nodes twice.
  CutNode zero{{0.0, 1}}, negativeZero{{-0.0, 1}};
  EXPECT_EQ(zero, negativeZero);
  EXPECT_EQ(std::hash<CutNode>{}(zero), std::hash<CutNode>{}(negativeZero));
}

TEST(CutPath, NodeAccessAndMoves) {
  CutPath path{{Subpath::fromPoints({{0, 0}, {1, 0}}, false), curvedPath().subpaths[0]}};
  EXPECT_EQ(path.nodeCount(), 5u);
  EXPECT_EQ(path.allPoints().back(), (Point{1, 1}));
  const auto enumerated = path.enumeratedNodes();
  // Nodes are numbered through the subpaths in order: the first subpath takes indexes 0 and 1, so
  // index 3 is node 1 of subpath 1.
  EXPECT_EQ(enumerated[3].first, (NodeID{1, 1}));
  EXPECT_EQ(enumerated[3].second.inHandle, (Point{0.8, -0.2}));
  EXPECT_FALSE(path.node({1, 3}));
  EXPECT_FALSE(path.node({-1, 0}));
  EXPECT_TRUE((CutPath{{Subpath{}}}).isEmpty());

  const CutPath before = path;
  // A node past the end, a negative node and a subpath past the end: each move is ignored and
  // leaves the path as it was.
  path.moveNode({1, 5}, {9, 9});
  path.moveNode({0, -1}, {9, 9});
  path.moveNode({2, 0}, {9, 9});
  EXPECT_EQ(path, before);

  path.moveNode({1, 0}, {0.5, 0.25});  // a node with only an out handle
  const CutNode moved = *path.node({1, 0});
  EXPECT_EQ(moved.point, (Point{0.5, 0.25}));
  // The handle travels with its node: (0.5, -0.5) shifted by (0.5, 0.25) gives (1.0, -0.25).
  EXPECT_EQ(moved.outHandle, (Point{1.0, -0.25}));
  EXPECT_FALSE(moved.inHandle);
}

TEST(CutPath, BoundsFollowControlPolygons) {
  EXPECT_EQ(CutPath::unitRectangle().bounds({100, 50}), (Rect{-50, -25, 100, 50}));
  // A path without subpaths takes the bounds of the whole box.
  EXPECT_EQ(CutPath{}.bounds({100, 50}), (Rect{-50, -25, 100, 50}));
  EXPECT_TRUE((CutPath{{Subpath::fromPoints({{0.5, 0.5}}, true)}}).bounds({10, 10}).isNull());
  // The box is centred on the origin, so the handle at y = -0.5 lands at (-0.5 - 0.5) * 100 =
  // -100. The lowest point is at 50, hence the height of 150.
  EXPECT_EQ(curvedPath().bounds({100, 100}), (Rect{-50, -100, 100, 150}));

  // An open path ignores the handles no segment uses.
  Subpath open = Subpath::fromPoints({{0.25, 0.25}, {0.75, 0.75}}, false);
  open.nodes[0].inHandle = Point{-5, -5};
  open.nodes[1].outHandle = Point{5, 5};
  EXPECT_EQ((CutPath{{open}}).bounds({4, 4}), (Rect{-1, -1, 2, 2}));
  // Closing the path adds a segment from the last node to the first, which uses both handles: -5
  // becomes -5.5 * 4 = -22 and 5 becomes 4.5 * 4 = 18, 40 apart.
  open.isClosed = true;
  EXPECT_EQ((CutPath{{open}}).bounds({4, 4}), (Rect{-22, -22, 40, 40}));
}

TEST(CutPath, PainterPathOnTheSheet) {
  Placement placement;
  placement.position = {100, 100};
  placement.size = {20, 10};
  EXPECT_TRUE((CutPath{{Subpath::fromPoints({{0, 0}}, false)}}).painterPath(placement).isEmpty());
  EXPECT_TRUE(CutPath{}.painterPath(placement).isEmpty());

  const QPainterPath open =
      (CutPath{{Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false)}}).painterPath(placement);
  // Straight segments come out as lines, which stroke far cheaper than curves.
  ASSERT_EQ(open.elementCount(), 1 + 2);
  EXPECT_EQ(open.elementAt(0).type, QPainterPath::MoveToElement);
  EXPECT_EQ(open.elementAt(1).type, QPainterPath::LineToElement);
  // The placement's position is its centre: (0, 0) falls at 100 - 20 / 2 and 100 - 10 / 2.
  EXPECT_EQ(QPointF(open.elementAt(0)), QPointF(90, 95));
  EXPECT_EQ(QPointF(open.elementAt(2)), QPointF(110, 105));

  const QPainterPath closed = CutPath::unitRectangle().painterPath(placement);
  EXPECT_EQ(closed.boundingRect(), QRectF(90, 95, 20, 10));
  EXPECT_EQ(QPointF(closed.elementAt(closed.elementCount() - 1)), QPointF(90, 95));
}

}  // namespace
}  // namespace glimra
