#include <algorithm>
#include <cmath>

#include "model/cut_path.h"
#include "model/polygon_offset.h"
#include "model/ring_union.h"

namespace glimra {
namespace {

// How closely a curve is followed, in millimetres, when a grown ring is held against it:
// within what the clearance tolerance leaves of the 0.05 mm a cut may give up.
constexpr double kCurveFollowingTolerance = 0.002;

// The subpath as the polygon the offset works on, and, for a curved one, as the curve
// followed closely, which a grown ring must keep clear of: between the polygon's points a
// curve bulges past it by up to a tenth of a millimetre on a large sticker.
struct Outline {
  std::vector<Point> polygon;
  std::vector<Point> curve;  // empty when the polygon is the outline itself
};

std::vector<Point> flattenedInMillimetres(const Subpath& subpath, double tolerance, Size size) {
  std::vector<Point> points = subpath.flattened(tolerance);
  for (Point& p : points) p = {p.x * size.width, p.y * size.height};
  return points;
}

Outline outlineOf(const Subpath& subpath, Size size, bool grows) {
  Outline outline{flattenedInMillimetres(subpath, CutPath::kOutlineFlatteningTolerance, size), {}};
  const bool curved =
      std::any_of(subpath.nodes.begin(), subpath.nodes.end(),
                  [](const CutNode& node) { return node.inHandle || node.outHandle; });
  const double tolerance = kCurveFollowingTolerance / std::max(size.width, size.height);
  if (grows && curved && tolerance < CutPath::kOutlineFlatteningTolerance) {
    outline.curve = flattenedInMillimetres(subpath, tolerance, size);
  }
  return outline;
}

}  // namespace

std::optional<CutPath> CutPath::offset(double distance, Size size) const {
  if (!(std::abs(distance) > kNegligibleLength) || !(size.width > 0) || !(size.height > 0))
    return *this;
  std::vector<std::vector<Point>> rings;
  std::vector<bool> closed;
  for (const Subpath& subpath : subpaths) {
    if (subpath.nodes.size() < 2) continue;
    const Outline outline = outlineOf(subpath, size, distance > 0);
    if (outline.polygon.size() < 3) continue;
    std::vector<Point> moved = PolygonOffset::offset(
        outline.polygon, distance, outline.curve.empty() ? outline.polygon : outline.curve);
    if (moved.size() < 3) continue;
    rings.push_back(std::move(moved));
    closed.push_back(subpath.isClosed);
  }
  if (rings.empty()) return std::nullopt;
  // Pieces grown into each other are cut as one outline, or each cut would run through the
  // other's piece. Shrunk pieces only part further.
  std::vector<UnitedRing> cuts;
  if (distance > 0) {
    cuts = unitingOverlaps(std::move(rings));
  } else {
    for (std::size_t i = 0; i < rings.size(); ++i) cuts.push_back({std::move(rings[i]), i});
  }
  CutPath result;
  for (UnitedRing& cut : cuts) {
    for (Point& p : cut.points) p = {p.x / size.width, p.y / size.height};
    result.subpaths.push_back(Subpath::fromPoints(cut.points, closed[cut.first]));
  }
  return result;
}

}  // namespace glimra
