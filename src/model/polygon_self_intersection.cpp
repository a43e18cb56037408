#include <algorithm>
#include <cmath>
#include <limits>

#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra::PolygonOffset {
namespace {

constexpr int kMaxSplits = 64;

// Where edge a (points[a] to points[a + 1]) strictly crosses edge b, if it does. Both
// edges' ends are excluded with a small margin, so touching edges never count.
std::optional<Point> crossing(const std::vector<Point>& points, std::size_t a, std::size_t b) {
  const std::size_t n = points.size();
  const Point p = points[a];
  const Point r = points[a + 1] - p;
  const Point q = points[b];
  const Point s = points[(b + 1) % n] - q;
  const double c = cross(r, s);
  if (std::abs(c) < 1e-9) return std::nullopt;
  const double t = cross(q - p, s) / c;
  const double u = cross(q - p, r) / c;
  if (!(t > 1e-6 && t < 0.999999 && u > 1e-6 && u < 0.999999)) return std::nullopt;
  return p + r * t;
}

Rect edgeBounds(Point a, Point b) {
  const double minX = std::min(a.x, b.x);
  const double minY = std::min(a.y, b.y);
  return {minX, minY, std::max(a.x, b.x) - minX, std::max(a.y, b.y) - minY};
}

bool allFinite(const std::vector<Point>& points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return isFinite(p); });
}

}  // namespace

std::optional<SelfIntersection> firstSelfIntersection(const std::vector<Point>& points) {
  const std::size_t n = points.size();
  if (n <= 3 || !allFinite(points)) return std::nullopt;
  // Pairs are ordered by the first edge, then the second; edges sharing a point are never
  // paired. The grid only narrows down which second edges can cross the first.
  const SegmentGrid grid(points);
  for (std::size_t a = 0; a + 1 < n; ++a) {
    std::size_t best = std::numeric_limits<std::size_t>::max();
    std::optional<Point> bestPoint;
    grid.forEachEdgeNear(edgeBounds(points[a], points[a + 1]), [&](std::size_t b) {
      if (b < a + 2 || b >= best || (a == 0 && b == n - 1)) return;
      if (const auto hit = crossing(points, a, b)) {
        best = b;
        bestPoint = hit;
      }
    });
    if (bestPoint) return SelfIntersection{a, best, *bestPoint};
  }
  return std::nullopt;
}

std::vector<Point> removingSelfIntersections(const std::vector<Point>& points) {
  std::vector<Point> current = deduplicated(points);
  if (current.size() < 3) return {};
  for (int split = 0; split < kMaxSplits; ++split) {
    const auto hit = firstSelfIntersection(current);
    if (!hit) return current;
    const std::size_t n = current.size();
    std::vector<Point> first{hit->point};
    for (std::size_t k = hit->first + 1; k <= hit->second; ++k) first.push_back(current[k]);
    std::vector<Point> second{hit->point};
    for (std::size_t k = (hit->second + 1) % n;; k = (k + 1) % n) {
      second.push_back(current[k]);
      if (k == hit->first) break;
    }
    first = deduplicated(first);
    second = deduplicated(second);
    std::vector<Point>& kept =
        std::abs(signedArea(first)) >= std::abs(signedArea(second)) ? first : second;
    if (kept.size() < 3 || kept.size() == n) return current;
    current = deduplicated(kept);
  }
  return current;
}

}  // namespace glimra::PolygonOffset
