/*
 * Converts a mask to runs of columns per row and back, so that painting the runs of a mask gives
 * its thresholded form.
 */
#include "geometry/row_runs.h"

#include <cstdint>
#include <cstring>

namespace glimra {

RowRuns rowRuns(const cv::Mat& raster, bool inverted) {
  RowRuns runs(static_cast<std::size_t>(raster.rows));
  for (int y = 0; y < raster.rows; ++y) {
    const std::uint8_t* row = raster.ptr<std::uint8_t>(y);
    auto& out = runs[static_cast<std::size_t>(y)];
    int x = 0;
    // Skips unwanted pixels, then measures the wanted stretch. The row 0, 200, 200, 0 gives {1,
    // 3}, or inverted {0, 1} and {3, 4}.
    while (x < raster.cols) {
      while (x < raster.cols && (row[x] >= 128) == inverted) ++x;
      if (x == raster.cols) break;
      const int begin = x;
      while (x < raster.cols && (row[x] >= 128) != inverted) ++x;
      out.push_back({begin, x});
    }
  }
  return runs;
}

cv::Mat paintRuns(const RowRuns& runs, cv::Size size) {
  cv::Mat raster(size, CV_8UC1);
  paintRuns(runs, raster);
  return raster;
}

void paintRuns(const RowRuns& runs, cv::Mat& raster) {
  // Clears what a reused buffer held; rows without runs stay 0.
  raster.setTo(0);
  for (int y = 0; y < raster.rows && y < static_cast<int>(runs.size()); ++y) {
    for (const Run& run : runs[static_cast<std::size_t>(y)]) {
      // Columns are not checked here, so runs must fit the raster's width.
      std::memset(raster.ptr<std::uint8_t>(y) + run.begin, 255,
                  static_cast<std::size_t>(run.end - run.begin));
    }
  }
}

}  // namespace glimra
