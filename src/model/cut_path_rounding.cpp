#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/cut_path.h"

namespace glimra {
namespace {

Point scaled(Point p, Size size) {
  return {p.x * size.width, p.y * size.height};
}
Point unscaled(Point p, Size size) {
  return {p.x / size.width, p.y / size.height};
}

// Only a corner between two straight segments is rounded: curves already carry their shape.
bool isRoundable(const Subpath& subpath, std::size_t k) {
  const std::size_t n = subpath.nodes.size();
  if (!subpath.isClosed && (k == 0 || k == n - 1)) return false;
  const CutNode& node = subpath.nodes[k];
  const CutNode& previous = subpath.nodes[(k + n - 1) % n];
  const CutNode& next = subpath.nodes[(k + 1) % n];
  return !node.inHandle && !node.outHandle && !previous.outHandle && !next.inHandle;
}

// The two nodes of an arc that replaces the corner at `k`, or nothing when the corner is too
// small, too flat or too sharp to round.
std::optional<std::pair<CutNode, CutNode>> roundedCorner(const Subpath& subpath, std::size_t k,
                                                         double radius, Size size) {
  const std::size_t n = subpath.nodes.size();
  const Point p = scaled(subpath.nodes[k].point, size);
  const Point a = scaled(subpath.nodes[(k + n - 1) % n].point, size) - p;
  const Point b = scaled(subpath.nodes[(k + 1) % n].point, size) - p;
  const double la = length(a);
  const double lb = length(b);
  if (!(la > 1e-6 && lb > 1e-6)) return std::nullopt;
  const Point ua = a / la;
  const Point ub = b / lb;
  const double theta = std::acos(std::clamp(dot(ua, ub), -1.0, 1.0));
  const double shorter = 0.49 * std::min(la, lb);
  if (!(theta > 1e-4 && std::abs(std::numbers::pi - theta) > 1e-4 && shorter > 1e-6)) {
    return std::nullopt;
  }
  const double halfTan = std::tan(theta / 2);
  // The setback stops short of the middle of the shorter edge, so neighbouring arcs never
  // meet; the effective radius shrinks with it.
  const double setback = std::min(shorter, radius / halfTan);
  const double handle = 4.0 / 3.0 * std::tan((std::numbers::pi - theta) / 4) * setback * halfTan;
  const CutNode first{unscaled(p + ua * setback, size), std::nullopt,
                      unscaled(p + ua * (setback - handle), size)};
  const CutNode second{unscaled(p + ub * setback, size),
                       unscaled(p + ub * (setback - handle), size), std::nullopt};
  return std::pair{first, second};
}

Subpath roundingCorners(const Subpath& subpath, double radius, Size size) {
  if (subpath.nodes.size() < 3) return subpath;
  Subpath result{{}, subpath.isClosed};
  for (std::size_t k = 0; k < subpath.nodes.size(); ++k) {
    const auto arc =
        isRoundable(subpath, k) ? roundedCorner(subpath, k, radius, size) : std::nullopt;
    if (!arc) {
      result.nodes.push_back(subpath.nodes[k]);
      continue;
    }
    result.nodes.push_back(arc->first);
    result.nodes.push_back(arc->second);
  }
  return result;
}

}  // namespace

CutPath CutPath::roundingCorners(double radius, Size size) const {
  if (!(radius > kNegligibleLength) || !(size.width > 0) || !(size.height > 0)) return *this;
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) return *this;
  CutPath result;
  result.subpaths.reserve(subpaths.size());
  for (const Subpath& subpath : subpaths) {
    result.subpaths.push_back(glimra::roundingCorners(subpath, radius, size));
  }
  return result;
}

}  // namespace glimra
