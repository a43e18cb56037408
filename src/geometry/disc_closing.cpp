#include "geometry/disc_closing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace glimra {
namespace {

// A disc as a stack of rows: offsets (dx, dy) with |dx| <= halfWidths[|dy|] lie inside.
struct Disc {
  double squaredRadius = 0;
  std::vector<int> halfWidths;
};

// Radii beyond the raster reach no farther than the raster.
Disc discOf(double radius, int width, int height) {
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
  return {squared, halfWidths};
}

// Work, in widened runs, beyond which a distance transform is cheaper: about that many
// passes over the pixels.
constexpr double kRunWorkPerPixel = 8;

// The same dilation through the exact Euclidean distance to the nearest run pixel; its cost
// does not grow with the radius or the number of runs.
RowRuns dilatedByDistance(const RowRuns& runs, const Disc& disc, int width) {
  const int height = static_cast<int>(runs.size());
  const cv::Mat clear = paintRuns(runs, {width, height}) == 0;
  cv::Mat distance;
  cv::distanceTransform(clear, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
  // Squared distances are whole numbers; rounding the float square recovers them, so the
  // disc's rim is decided exactly.
  cv::Mat squared;
  cv::multiply(distance, distance, squared);
  const cv::Mat inside = squared <= std::floor(disc.squaredRadius) + 0.5;
  return rowRuns(inside);
}

// The runs of every pixel within the disc of some run.
RowRuns dilatedRuns(const RowRuns& runs, const Disc& disc, int width) {
  const auto& halfWidths = disc.halfWidths;
  const int height = static_cast<int>(runs.size());
  const int reach = static_cast<int>(halfWidths.size()) - 1;
  double runCount = 0;
  for (const auto& row : runs) runCount += static_cast<double>(row.size());
  if (runCount * (2 * reach + 1) > kRunWorkPerPixel * width * height) {
    return dilatedByDistance(runs, disc, width);
  }
  // Output rows are independent: bands of them go to OpenCV's worker threads.
  RowRuns out(runs.size());
  cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& band) {
    std::vector<Run> widened;
    for (int y = band.start; y < band.end; ++y) {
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
  });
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
RowRuns erodedRuns(const RowRuns& runs, const Disc& disc, int width) {
  return complementRuns(dilatedRuns(complementRuns(runs, width), disc, width), width);
}

}  // namespace

cv::Mat dilateWithDisc(const cv::Mat& raster, double radius) {
  return paintRuns(
      dilatedRuns(rowRuns(raster), discOf(radius, raster.cols, raster.rows), raster.cols),
      raster.size());
}

cv::Mat erodeWithDisc(const cv::Mat& raster, double radius) {
  return paintRuns(
      erodedRuns(rowRuns(raster), discOf(radius, raster.cols, raster.rows), raster.cols),
      raster.size());
}

cv::Mat closeWithDisc(const cv::Mat& raster, double radius) {
  if (!(radius >= 1)) return raster.clone();
  return paintRuns(closeRunsWithDisc(rowRuns(raster), raster.cols, radius), raster.size());
}

RowRuns closeRunsWithDisc(const RowRuns& runs, int width, double radius) {
  if (!(radius >= 1)) return runs;
  const Disc disc = discOf(radius, width, static_cast<int>(runs.size()));
  return erodedRuns(dilatedRuns(runs, disc, width), disc, width);
}

}  // namespace glimra
