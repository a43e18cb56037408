/*
 * Times tracing one outline round a set of circles, first as a whole with and without merging,
 * then stage by stage: filling the raster, bridging gaps, tracing the bridged raster, dropping
 * specks and closing. The stage benchmarks prepare their input before the timed loop, mostly
 * through MergeStages, so a figure covers its own stage. Three closings run on the same unbridged
 * raster and can be compared directly.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "geometry/disc_closing.h"
#include "geometry/gap_bridging.h"
#include "geometry/outline_raster.h"
#include "geometry/outline_union.h"
#include "geometry/raster_outlines.h"
#include "model/cut_path.h"

namespace glimra {
namespace {

constexpr double kMergeFactor = 0.045;

// A closed polygon with a corner every 2 degrees; the closing flag joins the last point to the
// first, which is not repeated.
CutPath circle(Point centre, double radius) {
  std::vector<Point> points;
  for (int i = 0; i < 180; ++i) {
    const double a = 2 * std::numbers::pi * i / 180;
    points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return CutPath{{Subpath::fromPoints(points, true)}};
}

// `count` circles of assorted sizes spread over the unit box, some apart, some touching.
std::vector<CutPath> circles(int count) {
  if (count == 2) return {circle({0.25, 0.5}, 0.2), circle({0.75, 0.5}, 0.15)};
  std::vector<CutPath> paths;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    // Radii cycle through 0.05, 0.09 and 0.13. Ten centres lie about 0.198 apart, so 0.09 beside
    // 0.13 overlaps, while 0.13 beside 0.05 leaves a gap of about 0.018.
    const double r = 0.05 + 0.04 * (i % 3);
    paths.push_back(circle({0.5 + 0.32 * std::cos(a), 0.5 + 0.32 * std::sin(a)}, r));
  }
  return paths;
}

void traceOutlineOfCircles(benchmark::State& state, double factor) {
  const auto paths = circles(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(traceOutline(paths, 1, 1, factor));
}
BENCHMARK_CAPTURE(traceOutlineOfCircles, merged, kMergeFactor)
    ->Arg(2)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
// Factor 0 on the same circles is the baseline: the difference from the merged run is what merging
// costs.
BENCHMARK_CAPTURE(traceOutlineOfCircles, union, 0.0)
    ->Arg(2)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);

// The stages of a merged outline of 10 circles on the 3195-pixel raster.
struct MergeStages {
  RasterLayout layout;
  cv::Mat raster;
  double distance = 0;
  double radius = 0;

  // The layout must come first, as the raster is filled on it and both lengths are in its pixels:
  // 0.045 * 3195 is about 144, and 0.12 of that about 17.
  MergeStages() {
    const auto paths = circles(10);
    layout = *rasterLayout(paths, 1, 1, kOutlineRasterScale);
    raster = fillOutlineRaster(paths, layout);
    distance = kMergeFactor * std::max(layout.pixelWidth, layout.pixelHeight);
    radius = 0.12 * distance;
  }
};

void fillRaster(benchmark::State& state) {
  const auto paths = circles(10);
  const RasterLayout layout = *rasterLayout(paths, 1, 1, kOutlineRasterScale);
  for (auto _ : state) benchmark::DoNotOptimize(fillOutlineRaster(paths, layout));
}
BENCHMARK(fillRaster)->Unit(benchmark::kMillisecond);

void bridgeRaster(benchmark::State& state) {
  const MergeStages stages;
  cv::Mat work;
  for (auto _ : state) {
    // Bridging changes the raster in place, so each round needs an unbridged copy; the copy is
    // part of the time measured.
    stages.raster.copyTo(work);
    bridgeGaps(work, stages.distance);
    benchmark::DoNotOptimize(work.data);
  }
}
BENCHMARK(bridgeRaster)->Unit(benchmark::kMillisecond);

void traceBridgedRaster(benchmark::State& state) {
  const MergeStages stages;
  cv::Mat bridged = stages.raster.clone();
  bridgeGaps(bridged, stages.distance);
  const int longest = std::max(bridged.cols, bridged.rows);
  for (auto _ : state) {
    benchmark::DoNotOptimize(traceRasterOutlines(bridged, {longest, 1e-6, 1e-5}));
  }
}
BENCHMARK(traceBridgedRaster)->Unit(benchmark::kMillisecond);

void dropSpecks(benchmark::State& state) {
  const MergeStages stages;
  for (auto _ : state) benchmark::DoNotOptimize(dropSmallRegions(stages.raster, 0.001));
}
BENCHMARK(dropSpecks)->Unit(benchmark::kMillisecond);

// Closing alternatives, all on the same raster with the radius of a merged outline (about
// 17 px): the run-based disc in use, a kernel scan with OpenCV's elliptic kernel (whose
// rim differs from a disc by a few pixels), and an exact disc by two distance transforms.
void closeByRuns(benchmark::State& state) {
  const MergeStages stages;
  for (auto _ : state) benchmark::DoNotOptimize(closeWithDisc(stages.raster, stages.radius));
}
BENCHMARK(closeByRuns)->Unit(benchmark::kMillisecond);

void closeByEllipticKernel(benchmark::State& state) {
  const MergeStages stages;
  // The radius is cut to whole pixels: 17 gives a side of 35, odd, so the kernel has a centre
  // pixel.
  const int side = 2 * static_cast<int>(stages.radius) + 1;
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, {side, side});
  for (auto _ : state) {
    cv::Mat closed;
    cv::morphologyEx(stages.raster, closed, cv::MORPH_CLOSE, kernel, {-1, -1}, 1,
                     cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(closed);
  }
}
BENCHMARK(closeByEllipticKernel)->Unit(benchmark::kMillisecond);

void closeByDistanceTransform(benchmark::State& state) {
  const MergeStages stages;
  for (auto _ : state) {
    cv::Mat distance;
    // The transform gives each nonzero pixel its distance to the nearest zero, so the shape must
    // be the zero part here. Pixels within the radius form the dilated shape, and the second
    // transform erodes it by the same radius.
    cv::distanceTransform(stages.raster < 128, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    const cv::Mat dilated = distance <= stages.radius;
    cv::distanceTransform(dilated, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    // OpenCV comparisons are lazy; converting to a Mat makes the last one run inside the timing.
    benchmark::DoNotOptimize(cv::Mat(distance > stages.radius));
  }
}
BENCHMARK(closeByDistanceTransform)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
