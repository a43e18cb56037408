#pragma once

#include <opencv2/core.hpp>

#include "model/cut_path.h"

namespace glimra {

// How many of the outlines found on a raster are kept: a contour's size is the area of its
// bounding box in the raster's unit square, and it is kept when that reaches both
// `minimumArea` and `relativeArea` x the size of the largest contour.
struct OutlineSelection {
  int maximumDimension = 0;  // the raster is analysed at no larger side than this
  double minimumArea = 0;
  double relativeArea = 0;
};

// The outer outlines of the set area (every pixel not 0) of an 8-bit grey raster, as smooth closed
// subpaths in the raster's unit square (x from the left, y from the top), largest first.
// Each contour is simplified within 0.0045 of the unit square before smoothing. Nothing
// found gives the unit rectangle.
CutPath traceRasterOutlines(const cv::Mat& raster, const OutlineSelection& selection);

}  // namespace glimra
