#include "geometry/disc_closing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glimra {
namespace {

// Half-widths of the disc's rows: offsets (dx, dy) with |dx| <= halfWidths[|dy|] lie inside.
// Radii beyond the raster reach no farther than the raster.
std::vector<int> discHalfWidths(double radius, int width, int height) {
  const double r = std::min(radius, std::hypot(width, height) + 1);
  const double squared = r * r;
  const int rows = std::min(static_cast<int>(std::floor(r)), height);
  std::vector<int> halfWidths;
  for (int dy = 0; dy <= rows; ++dy) {
    const double rest = squared - double(dy) * dy;
    int w = static_cast<int>(std::floor(std::sqrt(std::max(0.0, rest))));
    while (double(w + 1) * (w + 1) <= rest) ++w;  // the square root's rounding
    while (w > 0 && double(w) * w > rest) --w;
    halfWidths.push_back(std::min(w, width));
  }
  return halfWidths;
}

// The runs of every pixel within the disc of some run.
RowRuns dilatedRuns(const RowRuns& runs, const std::vector<int>& halfWidths, int width) {
  const int height = static_cast<int>(runs.size());
  const int reach = static_cast<int>(halfWidths.size()) - 1;
  RowRuns out(runs.size());
  std::vector<Run> widened;
  for (int y = 0; y < height; ++y) {
    widened.clear();
    for (int dy = std::max(-reach, -y); dy <= reach && y + dy < height; ++dy) {
      const int w = halfWidths[static_cast<std::size_t>(std::abs(dy))];
      for (const Run& run : runs[static_cast<std::size_t>(y + dy)]) {
        widened.push_back({std::max(0, run.begin - w), std::min(width, run.end + w)});
      }
    }
    if (widened.empty()) continue;
    std::sort(widened.begin(), widened.end(),
              [](const Run& a, const Run& b) { return a.begin < b.begin; });
    auto& merged = out[static_cast<std::size_t>(y)];
    merged.push_back(widened.front());
    for (const Run& run : widened) {
      if (run.begin <= merged.back().end) {
        merged.back().end = std::max(merged.back().end, run.end);
      } else {
        merged.push_back(run);
      }
    }
  }
  return out;
}

// The runs of the pixels not in `runs`, within the raster's width.
RowRuns complementRuns(const RowRuns& runs, int width) {
  RowRuns out(runs.size());
  for (std::size_t y = 0; y < runs.size(); ++y) {
    int x = 0;
    for (const Run& run : runs[y]) {
      if (run.begin > x) out[y].push_back({x, run.begin});
      x = run.end;
    }
    if (x < width) out[y].push_back({x, width});
  }
  return out;
}

// Erosion is the complement of the dilation of the clear pixels (with nothing beyond the
// edge).
RowRuns erodedRuns(const RowRuns& runs, const std::vector<int>& halfWidths, int width) {
  return complementRuns(dilatedRuns(complementRuns(runs, width), halfWidths, width), width);
}

}  // namespace

cv::Mat dilateWithDisc(const cv::Mat& raster, double radius) {
  return paintRuns(
      dilatedRuns(rowRuns(raster), discHalfWidths(radius, raster.cols, raster.rows), raster.cols),
      raster.size());
}

cv::Mat erodeWithDisc(const cv::Mat& raster, double radius) {
  return paintRuns(
      erodedRuns(rowRuns(raster), discHalfWidths(radius, raster.cols, raster.rows), raster.cols),
      raster.size());
}

cv::Mat closeWithDisc(const cv::Mat& raster, double radius) {
  if (!(radius >= 1)) return raster.clone();
  return paintRuns(closeRunsWithDisc(rowRuns(raster), raster.cols, radius), raster.size());
}

RowRuns closeRunsWithDisc(const RowRuns& runs, int width, double radius) {
  if (!(radius >= 1)) return runs;
  const auto halfWidths = discHalfWidths(radius, width, static_cast<int>(runs.size()));
  return erodedRuns(dilatedRuns(runs, halfWidths, width), halfWidths, width);
}

}  // namespace glimra
