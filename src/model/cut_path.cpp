/*
 * Stores, addresses, measures and draws cut outlines. segmentCount() and segment() turn nodes into
 * cubics, and both bounds() and the painter paths walk those cubics, so a lone node is counted by
 * nodeCount() but neither widens the bounds nor is drawn. Points keep the path's own coordinates
 * until bounds() scales them by a size or a Placement maps them to the sheet. A NodeID is a pair
 * of positions, so inserting or removing nodes can make it name a different one.
 */
#include "model/cut_path.h"

#include <QPainterPath>
#include <algorithm>

#include "model/placement.h"
#include "platform/hashing.h"

namespace glimra {
namespace {

bool inRange(const std::vector<Subpath>& subpaths, NodeID id) {
  if (id.subpath < 0 || id.node < 0) return false;
  // The subpath is checked before the node, because the next line indexes with it.
  if (static_cast<std::size_t>(id.subpath) >= subpaths.size()) return false;
  return static_cast<std::size_t>(id.node) < subpaths[id.subpath].nodes.size();
}

}  // namespace

CutNode CutNode::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  return {object.required<Point>("point"), object.optional<Point>("inHandle"),
          object.optional<Point>("outHandle")};
}

json::Ordered CutNode::toJson() const {
  json::Ordered out;
  out["point"] = json::encode(point);
  // An absent handle is left out of the object, and fromJson() reads a missing key as no handle,
  // so a corner comes back as a corner.
  if (inHandle) out["inHandle"] = json::encode(*inHandle);
  if (outHandle) out["outHandle"] = json::encode(*outHandle);
  return out;
}

Subpath Subpath::fromPoints(const std::vector<Point>& points, bool isClosed) {
  Subpath subpath{{}, isClosed};
  subpath.nodes.reserve(points.size());
  for (const Point& p : points) subpath.nodes.push_back(CutNode{p, std::nullopt, std::nullopt});
  return subpath;
}

std::size_t Subpath::segmentCount() const {
  if (nodes.size() < 2) return 0;
  // Four nodes give four segments when closed and three when open. Two closed nodes give two:
  // there and back.
  return isClosed ? nodes.size() : nodes.size() - 1;
}

CubicSegment Subpath::segment(std::size_t index) const {
  const CutNode& a = nodes[index];
  // The modulo leads the last segment of a closed subpath home: with four nodes, index 3 ends at
  // node 0. The index must be below segmentCount().
  const CutNode& b = nodes[(index + 1) % nodes.size()];
  // A missing handle falls back on its own anchor. Straightness is judged by the absence of both
  // handles, not by position, so handles lying on the chord still make a curve.
  return {a.point, a.outHandle.value_or(a.point), b.inHandle.value_or(b.point), b.point,
          !a.outHandle && !b.inHandle};
}

Subpath Subpath::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  return {object.required<std::vector<CutNode>>("nodes"), object.required<bool>("isClosed")};
}

json::Ordered Subpath::toJson() const {
  return {{"nodes", json::encode(nodes)}, {"isClosed", isClosed}};
}

NodeID NodeID::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  return {object.required<int>("subpath"), object.required<int>("node")};
}

json::Ordered NodeID::toJson() const {
  return {{"subpath", subpath}, {"node", node}};
}

const CutPath& CutPath::unitRectangle() {
  // The first point is not repeated at the end; the closed flag supplies the edge from (0, 1) back
  // to (0, 0).
  static const CutPath rectangle{{Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true)}};
  return rectangle;
}

bool CutPath::isEmpty() const {
  // True for no subpaths at all, and for subpaths that hold no nodes. A single node makes the path
  // non-empty although nothing of it is drawn.
  return std::all_of(subpaths.begin(), subpaths.end(),
                     [](const Subpath& s) { return s.nodes.empty(); });
}

std::vector<CutNode> CutPath::allNodes() const {
  std::vector<CutNode> nodes;
  nodes.reserve(nodeCount());
  for (const auto& subpath : subpaths)
    nodes.insert(nodes.end(), subpath.nodes.begin(), subpath.nodes.end());
  return nodes;
}

std::size_t CutPath::nodeCount() const {
  std::size_t count = 0;
  for (const auto& subpath : subpaths) count += subpath.nodes.size();
  return count;
}

std::vector<Point> CutPath::allPoints() const {
  std::vector<Point> points;
  points.reserve(nodeCount());
  for (const auto& subpath : subpaths) {
    for (const auto& node : subpath.nodes) points.push_back(node.point);
  }
  return points;
}

// The ids rise by subpath, then by node. The nodes are copies, so editing one leaves the path
// unchanged.
std::vector<std::pair<NodeID, CutNode>> CutPath::enumeratedNodes() const {
  std::vector<std::pair<NodeID, CutNode>> result;
  result.reserve(nodeCount());
  for (std::size_t s = 0; s < subpaths.size(); ++s) {
    for (std::size_t n = 0; n < subpaths[s].nodes.size(); ++n) {
      result.emplace_back(NodeID{static_cast<int>(s), static_cast<int>(n)}, subpaths[s].nodes[n]);
    }
  }
  return result;
}

std::optional<CutNode> CutPath::node(NodeID id) const {
  if (!inRange(subpaths, id)) return std::nullopt;
  return subpaths[id.subpath].nodes[id.node];
}

bool CutPath::hasSameTopology(const CutPath& other) const {
  // Compares only the number of subpaths and the nodes in each, not handles or closed flags. When
  // it holds, a NodeID valid in one path is valid in the other.
  return std::equal(
      subpaths.begin(), subpaths.end(), other.subpaths.begin(), other.subpaths.end(),
      [](const Subpath& a, const Subpath& b) { return a.nodes.size() == b.nodes.size(); });
}

void CutPath::moveNode(NodeID id, Point to) {
  if (!inRange(subpaths, id)) return;
  CutNode& node = subpaths[id.subpath].nodes[id.node];
  // Taken before the anchor is overwritten. Moving (0.5, 0.5) to (0.6, 0.5) gives a delta of (0.1,
  // 0), which carries a handle at (0.5, 0.4) to (0.6, 0.4).
  const Point delta = to - node.point;
  node.point = to;
  if (node.inHandle) *node.inHandle = *node.inHandle + delta;
  if (node.outHandle) *node.outHandle = *node.outHandle + delta;
}

Rect CutPath::bounds(Size size) const {
  if (nodeCount() == 0) return {-size.width / 2, -size.height / 2, size.width, size.height};
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  const auto include = [&](Point p) {
    // At a width of 100, x = 0 lands on -50 and x = 1 on 50; points outside the unit box land
    // beyond those.
    const double x = p.x * size.width - size.width / 2;
    const double y = p.y * size.height - size.height / 2;
    // The first point sets all four extremes; starting from the zeros would pull the origin into
    // every box.
    if (!any) {
      minX = maxX = x;
      minY = maxY = y;
      any = true;
      return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  for (const auto& subpath : subpaths) {
    for (std::size_t i = 0; i < subpath.segmentCount(); ++i) {
      const CubicSegment s = subpath.segment(i);
      include(s.start);
      // A cubic stays within the hull of its four points, so including the control points encloses
      // the curve without solving for its extremes, though the box may be larger than the curve.
      include(s.control1);
      include(s.control2);
      include(s.end);
    }
  }
  if (!any) return Rect::null();
  return {minX, minY, maxX - minX, maxY - minY};
}

namespace {

void appendSubpath(QPainterPath& path, const Subpath& subpath, const Placement& placement) {
  const auto onSheet = [&](Point p) {
    const Point q = placement.sheetPoint(p);
    return QPointF(q.x, q.y);
  };
  const std::size_t count = subpath.segmentCount();
  // Returns before moveTo(), so a subpath without segments leaves the path untouched and
  // subpathPainterPaths() can drop it as empty.
  if (count == 0) return;
  path.moveTo(onSheet(subpath.nodes.front().point));
  for (std::size_t i = 0; i < count; ++i) {
    const CubicSegment s = subpath.segment(i);
    // A straight segment as a line: stroking a curve costs many times more, and an offset
    // outline is thousands of straight segments.
    if (s.isStraight) {
      path.lineTo(onSheet(s.end));
    } else {
      path.cubicTo(onSheet(s.control1), onSheet(s.control2), onSheet(s.end));
    }
  }
  if (subpath.isClosed) path.closeSubpath();
}

}  // namespace

QPainterPath CutPath::painterPath(const Placement& placement) const {
  QPainterPath path;
  for (const auto& subpath : subpaths) appendSubpath(path, subpath, placement);
  return path;
}

std::vector<QPainterPath> CutPath::subpathPainterPaths(const Placement& placement) const {
  std::vector<QPainterPath> paths;
  paths.reserve(subpaths.size());
  for (const auto& subpath : subpaths) {
    QPainterPath path;
    appendSubpath(path, subpath, placement);
    if (!path.isEmpty()) paths.push_back(std::move(path));
  }
  return paths;
}

CutPath CutPath::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  // A missing "subpaths" key reads as an empty path, whereas a subpath must have both of its keys.
  return {object.optionalOr<std::vector<Subpath>>("subpaths", {})};
}

json::Ordered CutPath::toJson() const {
  return {{"subpaths", json::encode(subpaths)}};
}

}  // namespace glimra

std::size_t std::hash<glimra::NodeID>::operator()(const glimra::NodeID& id) const noexcept {
  return glimra::hashValues(id.subpath, id.node);
}

std::size_t std::hash<glimra::CutNode>::operator()(const glimra::CutNode& node) const noexcept {
  const auto handle = [](const std::optional<glimra::Point>& h) {
    // An absent handle contributes a fixed value. Should a real handle hash to the same number,
    // operator== still tells the nodes apart.
    return h ? std::hash<glimra::Point>{}(*h) : std::size_t{0x5bd1e995};
  };
  return glimra::hashValues(std::hash<glimra::Point>{}(node.point), handle(node.inHandle),
                            handle(node.outHandle));
}

std::size_t std::hash<glimra::Subpath>::operator()(const glimra::Subpath& subpath) const noexcept {
  std::size_t seed = glimra::hashValues(subpath.isClosed, subpath.nodes.size());
  for (const auto& node : subpath.nodes)
    seed = glimra::hashValues(seed, std::hash<glimra::CutNode>{}(node));
  return seed;
}

std::size_t std::hash<glimra::CutPath>::operator()(const glimra::CutPath& path) const noexcept {
  // A path without subpaths hashes to 0; otherwise each subpath's hash is folded into the seed in
  // order.
  std::size_t seed = path.subpaths.size();
  for (const auto& subpath : path.subpaths)
    seed = glimra::hashValues(seed, std::hash<glimra::Subpath>{}(subpath));
  return seed;
}
