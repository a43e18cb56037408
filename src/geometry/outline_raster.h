#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "model/cut_path.h"

namespace glimra {

// Where outlines in a unit box land on the grey raster they are re-outlined on: the
// raster's pixel size and the region of the unit box it covers.
struct RasterLayout {
  int pixelWidth = 0;
  int pixelHeight = 0;
  Point origin;
  Size extent;

  friend bool operator==(const RasterLayout&, const RasterLayout&) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The raster's larger side for a box that is the unit square, before the margin.
inline constexpr int kOutlineRasterScale = 3072;
// No raster side grows beyond this, however far handles reach: far-flung paths only lose
// resolution.
inline constexpr int kOutlineRasterMaximumSide = 6144;

// A box of `width` x `height` (each at least 1) scaled so its larger side is
// `maximumSide`, each side rounded and at least 2.
PixelSize pixelScale(double width, double height, int maximumSide);

// The unit square joined with every point and handle of `paths`, grown by 2 % on each
// side, at the pixel scale of the box's aspect. Nothing when there is no node or a
// coordinate or size is not finite.
std::optional<RasterLayout> rasterLayout(const std::vector<CutPath>& paths, double width,
                                         double height, int maximumSide);

// An 8-bit grey raster of the layout, 0 outside and 255 inside the paths. Each subpath is
// filled on its own with the non-zero rule, so overlapping subpaths merge and a hole (a
// subpath inside another) is filled too. Empty when the raster cannot be allocated.
cv::Mat fillOutlineRaster(const std::vector<CutPath>& paths, const RasterLayout& layout);

}  // namespace glimra
