#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "geometry/traced_contour.h"
#include "model/cut_path.h"

namespace glimra {

// How many of the outlines found on a raster are kept: a contour's size is the area of its
// pixels' box in the raster's unit square, and it is kept when that reaches both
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

// A contour found on a raster whose picture is `width` x `height` pixels inside a border of
// `frame` pixels: its pixels' centres in the picture's unit square, and its area the box of
// its pixels, each counted whole, so that a run a pixel wide, however it lies, has one.
TracedContour contourOfPixels(const std::vector<cv::Point>& pixels, int frame, double width,
                              double height);

}  // namespace glimra
