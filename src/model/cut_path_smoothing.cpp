/*
 * Gives closed outlines curved edges by setting tangent handles at their anchors; open subpaths
 * come back unchanged. smoothed() passes only the anchor points to smoothBezier(), which marks
 * every corner first and then sets handles from each vertex's neighbours, so earlier handles are
 * lost. autoSmoothAll() instead replaces nodes one by one through autoSmoothedNode(), which has no
 * corner test and takes the old handle lengths into account.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/cut_path.h"

namespace glimra {
namespace {

constexpr double kCornerAngleDegrees = 115;

// A vertex is a corner when its edges meet at less than 115 degrees, or when either edge is
// too short to have a direction.
bool isCorner(Point previous, Point vertex, Point next) {
  const Point a = previous - vertex;
  const Point b = next - vertex;
  const double la = length(a);
  const double lb = length(b);
  // Written as a negation so that a NaN length also counts as a corner.
  if (!(la > 1e-6 && lb > 1e-6)) return true;
  const double angle =
      std::acos(std::clamp(dot(a, b) / (la * lb), -1.0, 1.0)) * 180 / std::numbers::pi;
  return angle < kCornerAngleDegrees;
}

// A tangent handle no longer than 0.4 of the edge it lies along, so it never overshoots the
// neighbouring anchor.
Point limitedHandle(Point anchor, Point candidate, double edgeLength) {
  const Point offset = candidate - anchor;
  const double reach = length(offset);
  const double limit = 0.4 * edgeLength;
  if (reach > 1e-9 && reach > limit) return anchor + offset * (limit / reach);
  return candidate;
}

}  // namespace

std::vector<Subpath> Subpath::smoothBezier(const std::vector<Point>& polygon) {
  if (polygon.empty()) return {};
  std::vector<Point> points = polygon;
  // A repeated closing point would make a zero-length edge, and isCorner() would then turn both of
  // its ends into corners.
  if (points.size() >= 2 && points.back() == points.front()) points.pop_back();
  if (points.size() <= 2) return {fromPoints(points, true)};

  const std::size_t n = points.size();
  // Adding n before the step keeps the unsigned index from ending below zero: for i = 0 and step
  // -1 it gives n - 1, the last point.
  const auto at = [&](std::size_t i, int step) { return points[(i + n + step) % n]; };
  std::vector<bool> corner(n);
  // Finished before any handle is set, because each node below also needs the flags of both its
  // neighbours.
  for (std::size_t i = 0; i < n; ++i) corner[i] = isCorner(at(i, -1), points[i], at(i, 1));

  Subpath subpath{{}, true};
  subpath.nodes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    CutNode node{points[i], std::nullopt, std::nullopt};
    // With neighbours (0, 0) and (12, 0) around (6, 2), the angle is about 143 degrees, so this is
    // no corner. The tangent is (2, 0) and the handles are (4, 2) and (8, 2), inside the limit of
    // about 2.53.
    if (!corner[i]) {
      // A segment that touches a corner stays straight.
      const Point tangent = (at(i, 1) - at(i, -1)) / 6;
      if (!corner[(i + n - 1) % n]) {
        node.inHandle =
            limitedHandle(points[i], points[i] - tangent, distance(at(i, -1), points[i]));
      }
      if (!corner[(i + 1) % n]) {
        node.outHandle =
            limitedHandle(points[i], points[i] + tangent, distance(at(i, 1), points[i]));
      }
    }
    subpath.nodes.push_back(node);
  }
  return {subpath};
}

CutPath CutPath::smoothed() const {
  CutPath result;
  result.subpaths.reserve(subpaths.size());
  for (const Subpath& subpath : subpaths) {
    if (!subpath.isClosed) {
      result.subpaths.push_back(subpath);
      continue;
    }
    std::vector<Point> anchors;
    anchors.reserve(subpath.nodes.size());
    for (const CutNode& node : subpath.nodes) anchors.push_back(node.point);
    for (Subpath& rebuilt : Subpath::smoothBezier(anchors))
      result.subpaths.push_back(std::move(rebuilt));
  }
  return result;
}

CutNode Subpath::autoSmoothedNode(std::size_t index) const {
  const std::size_t n = nodes.size();
  const CutNode& node = nodes[index];
  const Point p = node.point;
  const Point a = nodes[(index + n - 1) % n].point;
  const Point b = nodes[(index + 1) % n].point;
  const double chord = distance(a, b);
  const double reach = std::min(distance(p, a), distance(p, b));
  // Without a chord there is no direction to lay the handles along, so the node loses them.
  if (!(chord > 1e-9) || !(reach > 1e-9)) return {p, std::nullopt, std::nullopt};

  double longest = 0;
  if (node.inHandle) longest = std::max(longest, distance(*node.inHandle, p));
  if (node.outHandle) longest = std::max(longest, distance(*node.outHandle, p));
  // Repeated calls lengthen the handles step by step up to the cap: with reach 10 and a longest
  // handle of 2 the factor is 0.28, then 0.36, then 0.4. A node without handles starts at 0.16.
  const double factor = std::clamp(longest / reach + 0.08, 0.16, 0.4);
  const Point direction = (b - a) / chord;
  const double handle = reach * factor;
  return {p, p - direction * handle, p + direction * handle};
}

CutPath CutPath::autoSmoothAll() const {
  CutPath result = *this;
  for (std::size_t s = 0; s < subpaths.size(); ++s) {
    const Subpath& input = subpaths[s];
    // In a ring of two nodes both neighbours are the same point, so autoSmoothedNode() would strip
    // the handles; skipping it keeps them.
    if (!input.isClosed || input.nodes.size() <= 2) continue;
    for (std::size_t i = 0; i < input.nodes.size(); ++i) {
      result.subpaths[s].nodes[i] = input.autoSmoothedNode(i);
    }
  }
  return result;
}

}  // namespace glimra
