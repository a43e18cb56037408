#include "model/ring_extent.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/polygon_offset.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// Lines across the ring, each way, on which a point inside is looked for: enough to find the
// body of a piece beside its strokes, few enough to keep the look a few walks along the ring.
constexpr int kLinesEachWay = 7;

// The middle of the widest stretch of the line that lies inside the ring by the even-odd
// rule: the line y = at, or x = at when `across` (coordinates swapped).
std::optional<Point> widestInsideMiddle(const Ring& ring, double at, bool across,
                                        std::vector<double>& crossings) {
  const auto along = [&](Point p) { return across ? p.y : p.x; };
  const auto height = [&](Point p) { return across ? p.x : p.y; };
  crossings.clear();
  const std::size_t n = ring.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point a = ring[k];
    const Point b = ring[ringNext(k, n)];
    if ((at < height(a)) == (at < height(b))) continue;
    crossings.push_back(along(a) +
                        (at - height(a)) * (along(b) - along(a)) / (height(b) - height(a)));
  }
  std::sort(crossings.begin(), crossings.end());
  std::optional<Point> widest;
  double widestLength = 0;
  for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
    const double length = crossings[k + 1] - crossings[k];
    if (!(length > widestLength)) continue;
    widestLength = length;
    const double middle = (crossings[k] + crossings[k + 1]) / 2;
    widest = across ? Point{at, middle} : Point{middle, at};
  }
  return widest;
}

// The squared distance from `p` to the ring's outline, or `enough` when it is at least that.
double squaredDistanceToOutline(const Ring& ring, Point p, double enough) {
  double nearest = HUGE_VAL;
  const std::size_t n = ring.size();
  for (std::size_t k = 0; k < n && nearest > enough; ++k) {
    nearest = std::min(nearest, pointSegmentDistanceSquared(p, ring[k], ring[ringNext(k, n)]));
  }
  return nearest;
}

// Of the middles of the widest inside stretches of lines across the ring each way, the one
// farthest from the outline: a thin stroke's middle for a stroke, the body's for a piece with
// strokes, never a point of the outline itself.
Point middleFarthestIn(const Ring& ring, const Rect& bounds) {
  Point best = ring.front();
  double bestDistance = 0;
  std::vector<double> crossings;
  for (const bool across : {false, true}) {
    const double low = across ? bounds.minX() : bounds.minY();
    const double extent = across ? bounds.width : bounds.height;
    for (int line = 0; line < kLinesEachWay; ++line) {
      const double at = low + extent * (line + 0.5) / kLinesEachWay;
      const std::optional<Point> middle = widestInsideMiddle(ring, at, across, crossings);
      if (!middle) continue;
      // Only a point farther from the outline than the best so far is worth walking it for.
      const double d = squaredDistanceToOutline(ring, *middle, bestDistance);
      if (d > bestDistance) {
        bestDistance = d;
        best = *middle;
      }
    }
  }
  return best;
}

}  // namespace

RingExtent::RingExtent(const std::vector<Point>& ring)
    : bounds(Rect::enclosing(ring)), area(std::abs(PolygonOffset::signedArea(ring))) {}

bool RingExtent::mayHold(const RingExtent& inner) const {
  const Rect& held = inner.bounds;
  if (bounds.isNull() || held.isNull() || !(inner.area < area)) return false;
  return held.minX() >= bounds.minX() && held.minY() >= bounds.minY() &&
         held.maxX() <= bounds.maxX() && held.maxY() <= bounds.maxY();
}

Point pointWellInside(const std::vector<Point>& ring) {
  if (ring.empty()) return {};
  if (ring.size() < 3 || !(std::abs(PolygonOffset::signedArea(ring)) > 0)) return ring.front();
  return middleFarthestIn(ring, Rect::enclosing(ring));
}

}  // namespace glimra
