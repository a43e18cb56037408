/*
 * Builds a ready-made ellipse filling the unit box and edits a path's nodes in place. Both edits
 * ignore indices out of range and treat a segment as straight when neither handle facing it is
 * set. One edit switches a node between corner and smooth, the other adds a node along a segment.
 */
#include <algorithm>
#include <cmath>

#include "model/cut_path.h"

namespace glimra {

namespace {

Point lerp(Point a, Point b, double t) {
  return a * (1 - t) + b * t;
}

}  // namespace

const CutPath& CutPath::unitEllipse() {
  // The usual four-arc circle: handles 0.5522847498307936 of the radius long.
  static const CutPath ellipse = [] {
    // The radius is 0.5, so a is about 0.224 and b about 0.776.
    constexpr double k = 0.5 * 0.5522847498307936;
    constexpr double a = 0.5 - k;
    constexpr double b = 0.5 + k;
    Subpath circle;
    circle.isClosed = true;
    circle.nodes = {
        {{0.5, 0}, Point{a, 0}, Point{b, 0}},
        {{1, 0.5}, Point{1, a}, Point{1, b}},
        {{0.5, 1}, Point{b, 1}, Point{a, 1}},
        {{0, 0.5}, Point{0, b}, Point{0, a}},
    };
    return CutPath{{circle}};
  }();
  return ellipse;
}

void CutPath::toggleNodeSmooth(std::size_t subpath, std::size_t node) {
  if (subpath >= subpaths.size()) return;
  auto& nodes = subpaths[subpath].nodes;
  const std::size_t n = nodes.size();
  if (node >= n) return;
  CutNode& target = nodes[node];
  if (target.inHandle || target.outHandle) {
    target.inHandle.reset();
    target.outHandle.reset();
    return;
  }
  // The neighbours wrap on open subpaths too, so an end node still gets a direction.
  const Point p = target.point;
  // Adding n first keeps the unsigned index from wrapping below zero at node 0.
  const Point previous = nodes[(node + n - 1) % n].point;
  const Point next = nodes[(node + 1) % n].point;
  Point direction = next - previous;
  const double chord = length(direction);
  if (chord > 1e-6) direction = direction / chord;
  // A third of the way to the nearer neighbour: distances 0.3 and 0.5 give handles of 0.1.
  // Neighbours that coincide leave no direction, and both handles then land on the node.
  const double handle = std::max(std::min(distance(p, previous), distance(p, next)) / 3, 0.01);
  target.inHandle = p - direction * handle;
  target.outHandle = p + direction * handle;
}

void CutPath::splitSegment(std::size_t subpath, std::size_t node, double t) {
  if (subpath >= subpaths.size()) return;
  auto& nodes = subpaths[subpath].nodes;
  const std::size_t n = nodes.size();
  if (n < 2 || node >= n) return;
  // Clamping alone would let NaN through.
  t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);

  CutNode& first = nodes[node];
  CutNode& last = nodes[(node + 1) % n];
  const Point p0 = first.point;
  const Point p3 = last.point;
  CutNode inserted;
  if (!first.outHandle && !last.inHandle) {
    inserted.point = lerp(p0, p3, t);
  } else {
    // de Casteljau: the two halves keep the cubic's shape exactly.
    const Point p1 = first.outHandle.value_or(p0);
    const Point p2 = last.inHandle.value_or(p3);
    const Point q0 = lerp(p0, p1, t);
    const Point q1 = lerp(p1, p2, t);
    const Point q2 = lerp(p2, p3, t);
    const Point r0 = lerp(q0, q1, t);
    const Point r1 = lerp(q1, q2, t);
    // Only the handles facing this segment change, so the neighbouring segments keep their shape.
    first.outHandle = q0;
    last.inHandle = q2;
    inserted = {lerp(r0, r1, t), r0, r1};
  }
  // Inserting can invalidate `first` and `last`, so it comes after their handles are written.
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(node + 1), inserted);
}

}  // namespace glimra
