#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace glimra {

// A horizontal run of set pixels of one raster row.
struct Run {
  int begin = 0;  // first column
  int end = 0;    // one past the last

  friend bool operator==(const Run&, const Run&) = default;
};

// The runs of every row of an 8-bit grey raster, left to right. Outlines give a row only a
// few runs, so the raster work that follows costs per run rather than per pixel.
using RowRuns = std::vector<std::vector<Run>>;

// Runs of the pixels that are set (128 or more), or with `inverted` of those that are not.
RowRuns rowRuns(const cv::Mat& raster, bool inverted = false);

// A raster of `size` with the runs at 255 and everything else 0.
cv::Mat paintRuns(const RowRuns& runs, cv::Size size);

// The same into an existing 8-bit raster of the runs' size, reusing its memory (on large
// rasters a fresh buffer costs more in page faults than the painting).
void paintRuns(const RowRuns& runs, cv::Mat& raster);

}  // namespace glimra
