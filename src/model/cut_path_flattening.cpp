#include <algorithm>
#include <cmath>

#include "model/cut_path.h"

namespace glimra {
namespace {

// Each level halves the curve; sixteen levels shrink a curve's deviation 4^16-fold, far
// beyond any outline at any sane tolerance, and keep a hostile tolerance (zero, NaN) or
// huge coordinates from recursing without end.
constexpr int kMaxSubdivisionDepth = 16;

// How far a control point strays from the chord: from the line through the ends, or from
// the start when the ends coincide.
double deviation(Point start, Point control, Point end) {
  const Point chord = end - start;
  const double chordSquared = dot(chord, chord);
  if (chordSquared < 1e-12) return length(control - start);
  return std::abs(cross(chord, control - start)) / std::sqrt(chordSquared);
}

void subdivide(Point p0, Point c1, Point c2, Point p3, double tolerance, int depth,
               std::vector<Point>& out) {
  const double worst = std::max(deviation(p0, c1, p3), deviation(p0, c2, p3));
  if (tolerance >= worst || depth >= kMaxSubdivisionDepth) return;
  // de Casteljau at one half.
  const Point p01 = (p0 + c1) * 0.5;
  const Point p12 = (c1 + c2) * 0.5;
  const Point p23 = (c2 + p3) * 0.5;
  const Point p012 = (p01 + p12) * 0.5;
  const Point p123 = (p12 + p23) * 0.5;
  const Point mid = (p012 + p123) * 0.5;
  subdivide(p0, p01, p012, mid, tolerance, depth + 1, out);
  out.push_back(mid);
  subdivide(mid, p123, p23, p3, tolerance, depth + 1, out);
}

bool hasOnlyFiniteCoordinates(const std::vector<CutNode>& nodes) {
  return std::all_of(nodes.begin(), nodes.end(), [](const CutNode& node) {
    return isFinite(node.point) && (!node.inHandle || isFinite(*node.inHandle)) &&
           (!node.outHandle || isFinite(*node.outHandle));
  });
}

}  // namespace

std::vector<Point> Subpath::flattened(double tolerance) const {
  if (nodes.empty() || !hasOnlyFiniteCoordinates(nodes)) return {};
  std::vector<Point> polyline{nodes.front().point};
  for (std::size_t i = 0; i < segmentCount(); ++i) {
    const CubicSegment s = segment(i);
    if (!s.isStraight) subdivide(s.start, s.control1, s.control2, s.end, tolerance, 0, polyline);
    polyline.push_back(s.end);
  }
  if (isClosed && polyline.size() >= 2 && polyline.back() == polyline.front()) polyline.pop_back();
  return polyline;
}

std::vector<std::vector<Point>> CutPath::flattenedSubpaths(double tolerance) const {
  std::vector<std::vector<Point>> polylines;
  polylines.reserve(subpaths.size());
  for (const Subpath& subpath : subpaths) polylines.push_back(subpath.flattened(tolerance));
  return polylines;
}

}  // namespace glimra
