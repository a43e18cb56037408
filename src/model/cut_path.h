#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "model/geometry_types.h"
#include "platform/json.h"

class QPainterPath;

namespace glimra {

struct Placement;

// One anchor of a cut path. Handles are absolute positions in the same coordinates as the
// anchor; a node without handles is a corner.
struct CutNode {
  Point point;
  std::optional<Point> inHandle;   // second control point of the segment arriving here
  std::optional<Point> outHandle;  // first control point of the segment leaving here

  static CutNode fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const CutNode&, const CutNode&) = default;
};

// The cubic from one node to the next: a straight line when neither handle is present.
struct CubicSegment {
  Point start;
  Point control1;
  Point control2;
  Point end;
  bool isStraight = false;
};

struct Subpath {
  std::vector<CutNode> nodes;
  bool isClosed = false;

  // Corner nodes through `points`, in order.
  static Subpath fromPoints(const std::vector<Point>& points, bool isClosed);

  // A subpath of fewer than two nodes has no segment and is never drawn or measured; a
  // closed one has one more segment, from its last node back to its first.
  std::size_t segmentCount() const;
  CubicSegment segment(std::size_t index) const;

  // A closed subpath through a traced polygon: corners (under 115 degrees) stay sharp, the
  // rest get tangent handles. Empty for no points; a last point equal to the first is
  // dropped.
  static std::vector<Subpath> smoothBezier(const std::vector<Point>& polygon);

  // The node at `index` with a symmetric pair of handles along the chord of its neighbours,
  // about as long as the handles it had.
  CutNode autoSmoothedNode(std::size_t index) const;

  // The polyline through the subpath, curves subdivided until their control points lie
  // within `tolerance` of the chord. A closed polyline never repeats its first point. Any
  // non-finite coordinate gives an empty polyline.
  std::vector<Point> flattened(double tolerance) const;

  static Subpath fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const Subpath&, const Subpath&) = default;
};

// The address of one node: the node editor's selection key.
struct NodeID {
  int subpath = 0;
  int node = 0;

  static NodeID fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const NodeID&, const NodeID&) = default;
  friend auto operator<=>(const NodeID&, const NodeID&) = default;
};

// Every cut outline: subpaths of cubic Bezier nodes, normally in the sticker's unit box
// ((0, 0) top-left, (1, 1) bottom-right, y down; points may lie outside it).
struct CutPath {
  std::vector<Subpath> subpaths;

  // One closed subpath through (0, 0), (1, 0), (1, 1), (0, 1): the outline of a layer
  // whose shape has not been found.
  static const CutPath& unitRectangle();

  bool isEmpty() const;
  std::vector<CutNode> allNodes() const;
  std::size_t nodeCount() const;
  std::vector<Point> allPoints() const;
  std::vector<std::pair<NodeID, CutNode>> enumeratedNodes() const;
  std::optional<CutNode> node(NodeID id) const;
  bool hasSameTopology(const CutPath& other) const;

  // Moves the anchor and its handles together; an address out of range changes nothing.
  void moveNode(NodeID id, Point to);

  // The circle inscribed in the unit box: four cubic segments from the top, clockwise on
  // the sheet.
  static const CutPath& unitEllipse();

  // A corner becomes smooth, with handles along the chord of its neighbours a third of the
  // nearer one's distance long (at least 0.01); a node with any handle becomes a corner.
  // An address out of range changes nothing.
  void toggleNodeSmooth(std::size_t subpath, std::size_t node);

  // Inserts a node on the segment that starts at `node`, at parameter `t` (clamped to 0...1,
  // not a number counting as 0), keeping the segment's shape. An address out of range, or a
  // subpath of fewer than two nodes, changes nothing.
  void splitSegment(std::size_t subpath, std::size_t node, double t);

  // The box of the segments' control polygons with the path laid in a box of `size`
  // centred on the origin. No node at all: that whole box. Nodes but nothing drawable:
  // the null rectangle.
  Rect bounds(Size size) const;

  // The path as placed on the sheet, in sheet points, for drawing and hit-testing.
  QPainterPath painterPath(const Placement& placement) const;
  // The same, each drawable subpath a path of its own: stroked one by one, a drawing of
  // hundreds of rings costs the rasterizer a fraction of one path holding them all.
  std::vector<QPainterPath> subpathPainterPaths(const Placement& placement) const;

  // The tolerance, in unit-box coordinates, at which outlines are flattened for the offset
  // and the peel tab: the polyline strays at most 0.0015 of the width and of the height.
  static constexpr double kOutlineFlatteningTolerance = 0.0015;

  // The path without what its closed subpaths fill nothing with: every part that runs out
  // along a straight line and straight back over it (a needle, a spur, a line drawn to a
  // circle's centre) is taken out, and so is one whose way back parts from the way out by a
  // hair (decimals written rounded) where it slits the ink the rest of its subpath fills; a
  // closed subpath that is nothing else goes. Nothing that holds ink of its own goes, however
  // thin. The region every subpath fills, its curves and its other nodes stay as they are.
  CutPath withoutNeedles() const;

  // Geometry in a length unit of the caller's choosing: the path is scaled by `size`
  // (normally the placed size in millimetres), worked on, and scaled back, so a radius or a
  // margin is the same length in x and y however the sticker is stretched.

  // A radius or a margin no longer than this, in that unit, leaves the path as it is.
  static constexpr double kNegligibleLength = 1e-9;

  // Corners between two straight segments become circular-looking arcs of `radius`.
  CutPath roundingCorners(double radius, Size size) const;

  // Every subpath replaced by its outline grown (positive) or shrunk (negative) by
  // `distance`, as corner nodes, whatever the direction of its nodes. Nothing when no
  // subpath survives.
  std::optional<CutPath> offset(double distance, Size size) const;

  // For a path that is the artwork's own outline and `rounded`, the same path with its
  // corners rounded (roundingCorners() at `size`): `rounded` grown by `distance`, with the cut
  // never nearer the artwork than `distance` (less the clearance tolerance of the offset). A
  // rounded point lies inside the artwork; where its growth would come nearer than that, the
  // cut follows the artwork grown round instead, every point of it `distance` away, its arcs
  // followed as closely as a knife follows them. Pieces the rounding keeps clear are cut as
  // offset() cuts `rounded`. Where an arc of the rounding runs across another part of the
  // piece, the rounded outline without the loop that closes is grown round.
  std::optional<CutPath> roundedOffset(const CutPath& rounded, double distance, Size size) const;

  // For a path that is the artwork's own outline and `rounded`, the same path with its
  // corners rounded: `rounded` as the cut at no margin. Where an arc of the rounding runs
  // across another part of a piece (a stroke rising beside the corner), the rounded outline
  // crosses the piece's outline, or itself, and would cut through that part: that piece is
  // cut round its rounded outline without the crossed loops united with the piece itself, a
  // polyline following curves as closely as a knife does. Other pieces, and a piece that
  // crosses itself on its own, are cut as rounded. Where an arc reaches another piece or a hole
  // of the drawing, the pieces met are cut as one region (RoundedNeighbours::joined()).
  CutPath roundedAlongInk(const CutPath& rounded, Size size) const;

  // Each closed subpath rebuilt from its anchors by Subpath::smoothBezier.
  CutPath smoothed() const;

  // The same for a cut grown `distance` (positive) round `artwork`: a curve that would bulge
  // nearer the artwork than `distance` (less the clearance tolerance of the offset), into
  // it, across another part of its outline, or onto another of its outlines stays the
  // straight edge the offset made.
  CutPath smoothedKeepingClearOf(const CutPath& artwork, double distance, Size size) const;

  // Every node of every closed subpath of three or more nodes gets automatic handles.
  CutPath autoSmoothAll() const;

  // One polyline per subpath, in order, empty ones included.
  std::vector<std::vector<Point>> flattenedSubpaths(double tolerance) const;

  static CutPath fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const CutPath&, const CutPath&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::NodeID> {
  std::size_t operator()(const glimra::NodeID& id) const noexcept;
};
template <>
struct std::hash<glimra::CutNode> {
  std::size_t operator()(const glimra::CutNode& node) const noexcept;
};
template <>
struct std::hash<glimra::Subpath> {
  std::size_t operator()(const glimra::Subpath& subpath) const noexcept;
};
template <>
struct std::hash<glimra::CutPath> {
  std::size_t operator()(const glimra::CutPath& path) const noexcept;
};
