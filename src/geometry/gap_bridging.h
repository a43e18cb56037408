#pragma once

#include <opencv2/core.hpp>

namespace glimra {

// Joins the separate shapes of an 8-bit grey raster (128 or more is set) into one, without
// a dilation over every pixel:
// - regions under 1/1000 of the largest region's area are dropped first, so stray specks
//   cannot pull the outline out to them;
// - every row and every column is filled between its outermost set pixels, so shapes that
//   share a row or a column join and bays open to a side fill;
// - an empty row (column) between the first and last set rows (columns) takes the joined
//   span of the set rows (columns) within reach g = round(0.7 x distance), at least 2, so
//   shapes fewer than about 2g empty rows or columns apart join too;
// - the result is closed with a disc of radius max(1, 0.12 x distance).
// Works in place; the result is 0 or 255. A raster of one row or column, or one with
// nothing set, is left unchanged.
void bridgeGaps(cv::Mat& raster, double distance);

// The raster with its set regions (8-connected) smaller than `fraction` of the largest
// region's pixel count cleared; 0 or 255 per pixel.
cv::Mat dropSmallRegions(const cv::Mat& raster, double fraction);

}  // namespace glimra
