/*
 * Merges cut paths by painting them and tracing the painted area. The raster passes through
 * layout, fill, threshold and optional bridging in that order, and each step before the tracing
 * can end the call without a result or changes the raster in place. The traced outline is in the
 * raster's own unit square, so it is mapped back through the layout that placed the paths.
 */
#include "geometry/outline_union.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "geometry/gap_bridging.h"
#include "geometry/outline_raster.h"
#include "geometry/raster_outlines.h"

namespace glimra {
namespace {

// Shoelace sum over the anchors; the absolute value makes the winding direction irrelevant.
double polygonArea(const Subpath& subpath) {
  const auto& nodes = subpath.nodes;
  if (nodes.size() < 3) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    sum += cross(nodes[i].point, nodes[ringNext(i, nodes.size())].point);
  }
  return std::abs(sum) / 2;
}

// From the raster's unit square into the region of the unit box the raster covers.
CutPath mappedToRegion(CutPath path, const RasterLayout& layout) {
  // With origin -0.02 and extent 1.04, 0 maps to -0.02, 0.5 to 0.5 and 1 to 1.02. Handles are
  // positions, not offsets, so they take the same map.
  const auto map = [&](Point p) {
    return Point{p.x * layout.extent.width + layout.origin.x,
                 p.y * layout.extent.height + layout.origin.y};
  };
  for (Subpath& subpath : path.subpaths) {
    for (CutNode& node : subpath.nodes) {
      node.point = map(node.point);
      if (node.inHandle) node.inHandle = map(*node.inHandle);
      if (node.outHandle) node.outHandle = map(*node.outHandle);
    }
  }
  return path;
}

}  // namespace

CutPath largestSubpath(const CutPath& path) {
  if (path.subpaths.size() < 2) return path;
  std::size_t best = 0;
  double bestArea = polygonArea(path.subpaths.front());
  for (std::size_t i = 1; i < path.subpaths.size(); ++i) {
    const double area = polygonArea(path.subpaths[i]);
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return CutPath{{path.subpaths[best]}};
}

std::optional<CutPath> traceOutline(const std::vector<CutPath>& paths, double width, double height,
                                    double factor) {
  if (paths.empty() || !std::isfinite(factor)) return std::nullopt;
  const auto layout = rasterLayout(paths, width, height, kOutlineRasterScale);
  if (!layout) return std::nullopt;
  cv::Mat raster = fillOutlineRaster(paths, *layout);
  if (raster.empty()) return std::nullopt;

  const int longest = std::max(layout->pixelWidth, layout->pixelHeight);
  // The painter's soft edges count as set from half coverage on.
  cv::threshold(raster, raster, 127, 255, cv::THRESH_BINARY);
  // At factor 0.02 and a longer side of 3195 the distance is 63.9 pixels, which bridges with a
  // reach of 45 and closes with a radius of about 7.7. A negative factor acts like 0.
  if (factor > 0) bridgeGaps(raster, factor * longest);
  const CutPath traced = traceRasterOutlines(raster, {longest, 1e-6, 1e-5});
  CutPath mapped = mappedToRegion(traced, *layout);
  if (factor > 0) return largestSubpath(mapped);
  return mapped;
}

}  // namespace glimra
