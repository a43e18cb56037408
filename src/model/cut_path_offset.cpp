#include <cmath>

#include "model/cut_path.h"
#include "model/polygon_offset.h"

namespace glimra {

std::optional<CutPath> CutPath::offset(double distance, Size size) const {
  if (!(std::abs(distance) > kNegligibleLength) || !(size.width > 0) || !(size.height > 0))
    return *this;
  CutPath result;
  for (const Subpath& subpath : subpaths) {
    if (subpath.nodes.size() < 2) continue;
    std::vector<Point> polyline = subpath.flattened(kOutlineFlatteningTolerance);
    if (polyline.size() < 3) continue;
    for (Point& p : polyline) p = {p.x * size.width, p.y * size.height};
    std::vector<Point> grown = PolygonOffset::offset(polyline, distance);
    if (grown.size() < 3) continue;
    for (Point& p : grown) p = {p.x / size.width, p.y / size.height};
    result.subpaths.push_back(Subpath::fromPoints(grown, subpath.isClosed));
  }
  if (result.subpaths.empty()) return std::nullopt;
  return result;
}

}  // namespace glimra
