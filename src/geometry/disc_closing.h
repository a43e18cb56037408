#pragma once

#include <opencv2/core.hpp>

#include "geometry/row_runs.h"

namespace glimra {

// Morphology with a true disc on 8-bit grey rasters read as binary (128 or more is set);
// results are 0 or 255. The disc of radius r holds every offset (dx, dy) with
// dx^2 + dy^2 <= r^2. Pixels beyond the raster's edge count as copies of the nearest edge
// pixel; for a disc that is the same as leaving them out.
//
// The work is done on the runs of set pixels of each row: a disc is a stack of horizontal
// segments, so an output row is the union of the neighbouring rows' runs, each widened by
// the disc's half-width at that row offset. That costs per run, where a kernel scan costs
// the kernel's area per pixel.

// A pixel is set when some set pixel lies within the disc around it.
cv::Mat dilateWithDisc(const cv::Mat& raster, double radius);

// A pixel stays set when every raster pixel within the disc around it is set.
cv::Mat erodeWithDisc(const cv::Mat& raster, double radius);

// Dilation then erosion: closes gaps and bays narrower than the disc and rounds concave
// corners. A radius below 1 (or not a number) returns the raster unchanged.
cv::Mat closeWithDisc(const cv::Mat& raster, double radius);

// The closing on the runs of a raster `width` pixels wide.
RowRuns closeRunsWithDisc(const RowRuns& runs, int width, double radius);

}  // namespace glimra
