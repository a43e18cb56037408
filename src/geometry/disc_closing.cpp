#include "geometry/disc_closing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace glimra {
namespace {

struct Run {
  int begin = 0;  // first set column
  int end = 0;    // one past the last
};

using RowRuns = std::vector<std::vector<Run>>;

// Runs of pixels that are set (or, with `inverted`, clear) in every row.
RowRuns rowRuns(const cv::Mat& raster, bool inverted) {
  RowRuns runs(static_cast<std::size_t>(raster.rows));
  for (int y = 0; y < raster.rows; ++y) {
    const std::uint8_t* row = raster.ptr<std::uint8_t>(y);
    auto& out = runs[static_cast<std::size_t>(y)];
    int x = 0;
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

// Half-widths of the disc's rows: offsets (dx, dy) with |dx| <= halfWidth[|dy|] lie inside.
std::vector<int> discHalfWidths(double radius, int maximumOffset) {
  const double squared = radius * radius;
  const int rows = std::min(static_cast<int>(std::floor(radius)), maximumOffset);
  std::vector<int> halfWidths;
  for (int dy = 0; dy <= rows; ++dy) {
    int w = static_cast<int>(std::floor(std::sqrt(std::max(0.0, squared - double(dy) * dy))));
    while (double(w + 1) * (w + 1) + double(dy) * dy <= squared) ++w;  // rounding of sqrt
    while (w > 0 && double(w) * w + double(dy) * dy > squared) --w;
    halfWidths.push_back(std::min(w, maximumOffset));
  }
  return halfWidths;
}

// Marks, in `out` (0 or 255 per pixel), every pixel within the disc of some run.
void dilateRuns(const RowRuns& runs, const std::vector<int>& halfWidths, std::uint8_t setValue,
                cv::Mat& out) {
  const int width = out.cols;
  const int height = out.rows;
  const int reach = static_cast<int>(halfWidths.size()) - 1;
  std::vector<int> coverage(static_cast<std::size_t>(width) + 1);
  for (int y = 0; y < height; ++y) {
    std::fill(coverage.begin(), coverage.end(), 0);
    bool any = false;
    for (int dy = -reach; dy <= reach; ++dy) {
      const int source = y + dy;
      if (source < 0 || source >= height) continue;
      const int w = halfWidths[static_cast<std::size_t>(std::abs(dy))];
      for (const Run& run : runs[static_cast<std::size_t>(source)]) {
        ++coverage[static_cast<std::size_t>(std::max(0, run.begin - w))];
        --coverage[static_cast<std::size_t>(std::min(width, run.end + w))];
        any = true;
      }
    }
    if (!any) continue;
    std::uint8_t* row = out.ptr<std::uint8_t>(y);
    int depth = 0;
    for (int x = 0; x < width; ++x) {
      depth += coverage[static_cast<std::size_t>(x)];
      if (depth > 0) row[x] = setValue;
    }
  }
}

// Radii beyond the raster's diagonal reach everything the diagonal reaches.
double boundedRadius(const cv::Mat& raster, double radius) {
  return std::min(radius, std::hypot(raster.cols, raster.rows) + 1);
}

}  // namespace

cv::Mat dilateWithDisc(const cv::Mat& raster, double radius) {
  const double r = boundedRadius(raster, radius);
  cv::Mat out(raster.size(), CV_8UC1, cv::Scalar(0));
  dilateRuns(rowRuns(raster, false), discHalfWidths(r, std::max(raster.cols, raster.rows)), 255,
             out);
  return out;
}

cv::Mat erodeWithDisc(const cv::Mat& raster, double radius) {
  // A pixel is cleared when a clear raster pixel lies within its disc: the dilation of the
  // clear pixels, with nothing beyond the edge.
  const double r = boundedRadius(raster, radius);
  cv::Mat out(raster.size(), CV_8UC1, cv::Scalar(255));
  dilateRuns(rowRuns(raster, true), discHalfWidths(r, std::max(raster.cols, raster.rows)), 0, out);
  return out;
}

cv::Mat closeWithDisc(const cv::Mat& raster, double radius) {
  if (!(radius >= 1)) return raster.clone();
  return erodeWithDisc(dilateWithDisc(raster, radius), radius);
}

}  // namespace glimra
