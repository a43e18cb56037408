#include <algorithm>
#include <cmath>

#include "model/outline_ring.h"
#include "model/peel_tab.h"
#include "model/peel_tab_search.h"

namespace glimra {
namespace {

// The closed subpath of more than two nodes with the largest box; the first on ties.
const Subpath* largestClosedSubpath(const CutPath& outline, Size size) {
  const Subpath* chosen = nullptr;
  double chosenArea = 0;
  for (const Subpath& subpath : outline.subpaths) {
    if (!subpath.isClosed || subpath.nodes.size() <= 2) continue;
    const Rect box = CutPath{{subpath}}.bounds(size);
    const double area = box.width * box.height;
    if (chosen == nullptr || area > chosenArea) {
      chosen = &subpath;
      chosenArea = area;
    }
  }
  return chosen;
}

// The subpath flattened into millimetres, without a last point that closes onto the first.
std::vector<Point> ringPoints(const Subpath& subpath, Size size) {
  std::vector<Point> points = subpath.flattened(CutPath::kOutlineFlatteningTolerance);
  for (Point& p : points) p = {p.x * size.width, p.y * size.height};
  if (points.size() > 3 && distance(points.back(), points.front()) < 0.01) points.pop_back();
  return points;
}

CutPath normalizedPath(const std::vector<Point>& points, Size size, bool isClosed) {
  std::vector<Point> normalized;
  normalized.reserve(points.size());
  for (const Point& p : points) normalized.push_back({p.x / size.width, p.y / size.height});
  return CutPath{{Subpath::fromPoints(normalized, isClosed)}};
}

}  // namespace

std::optional<ResolvedPeelTab> PeelTab::resolve(const CutPath& outline, Size sizeMM,
                                                double radiusMM, double lateralOffsetMM) {
  const double r = radiusMM;
  const double w = sizeMM.width;
  const double h = sizeMM.height;
  if (!(r > 0.5 && w > 0.5 && h > 0.5)) return std::nullopt;
  if (!std::isfinite(r) || !std::isfinite(w) || !std::isfinite(h) ||
      !std::isfinite(lateralOffsetMM)) {
    return std::nullopt;
  }
  const double M = std::max(0.86 * r, r + 0.4);

  const Subpath* subpath = largestClosedSubpath(outline, sizeMM);
  if (subpath == nullptr) return std::nullopt;
  const OutlineRing ring(ringPoints(*subpath, sizeMM));
  if (ring.size() < 3 || !(ring.perimeter() > 6 * M)) return std::nullopt;

  const PeelTabSearch search(ring, M, r);
  const auto best = search.findBestPosition();
  if (!best) return std::nullopt;

  const double centre = ring.wrapped(best->arc + lateralOffsetMM);
  const auto a = ring.pointAt(centre - M);
  const auto b = ring.pointAt(centre + M);
  if (!a || !b) return std::nullopt;
  const double c = distance(*a, *b);
  if (!(c > 0.5)) return std::nullopt;
  const Point m = (*a + *b) * 0.5;
  const Point u = (*b - *a) / c;
  const auto n = PeelTabSearch::outwardNormal(ring, m, u, r);
  if (!n) return std::nullopt;
  const double bulge = std::clamp(1 - c / std::max(0.001, 2 * M), 0.0, 1.0);
  const PeelTabShape shape = PeelTabShape::make(c, r, bulge, best->lift);
  const TabBase base{m, u, *n, c};

  // A tab the user moved must still pass the tests that keep the search's tabs out of the
  // sticker; only the bend test is waived.
  if (lateralOffsetMM != 0 && !search.acceptsMovedCentre(centre, best->lift)) return std::nullopt;

  std::vector<Point> perforation{*a};
  const std::vector<Point> profile = shape.profile(base);
  perforation.insert(perforation.end(), profile.begin(), profile.end());
  perforation.push_back(*b);
  const std::vector<Point> rest = ring.verticesBetween(centre + M, centre - M);
  perforation.insert(perforation.end(), rest.begin(), rest.end());

  ResolvedPeelTab tab;
  tab.perfPath = normalizedPath(perforation, sizeMM, true);
  tab.kissChord = normalizedPath(ring.span(centre - M, centre + M), sizeMM, false);
  const Point content = m + *n * (shape.lift + 0.58 * shape.height);
  tab.contentCenterNormalized = {content.x / w, content.y / h};
  // Capped by the head's size so the box, and the glyph drawn in it, stay inside the tab.
  tab.contentBoxSizeMM = {std::min(0.62 * c, 1.5 * shape.head), 0.42 * shape.height};
  tab.tangentAngle = std::atan2(u.y, u.x);
  tab.outwardAngle = std::atan2(n->y, n->x);
  tab.attachesOnLeftSide = m.x / w < 0.5;
  return tab;
}

}  // namespace glimra
