#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "model/cut_path.h"
#include "model/peel_tab.h"
#include "traced_outline.h"

namespace glimra {
namespace {

// The application has decoded and freed photo-sized images long before anyone drags a cut
// margin, and from the first such free on the allocator keeps a freed working set for the
// next call instead of handing it back to the kernel after every call. A benchmark process
// starts without that; its heap is brought to the application's state first.
void settleHeapAsTheApplicationHas() {
  std::vector<std::uint8_t> photo(std::size_t{1200} * 1200 * 4);
  benchmark::DoNotOptimize(photo.data());
}

void offsetOutline(benchmark::State& state, double distance) {
  settleHeapAsTheApplicationHas();
  const CutPath outline = tracedOutline(2000);
  for (auto _ : state) benchmark::DoNotOptimize(outline.offset(distance, {60, 60}));
}
BENCHMARK_CAPTURE(offsetOutline, grow_1_5mm, 1.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(offsetOutline, shrink_1_5mm, -1.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(offsetOutline, grow_10mm, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(offsetOutline, shrink_10mm, -10.0)->Unit(benchmark::kMillisecond);

// The clipping library's own mitred offset of the same outline, flattened as the offset
// flattens it: what a shrink that must be exact may cost.
void clipperOffsetOutline(benchmark::State& state, double distance) {
  settleHeapAsTheApplicationHas();
  constexpr double kGrid = 1e5;  // integer steps per millimetre, as the knife path rounds
  ClipperLib::Path path;
  for (const Point& p :
       tracedOutline(2000).subpaths[0].flattened(CutPath::kOutlineFlatteningTolerance)) {
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * 60 * kGrid)),
                      static_cast<ClipperLib::cInt>(std::llround(p.y * 60 * kGrid)));
  }
  for (auto _ : state) {
    ClipperLib::ClipperOffset offsetter(4);
    offsetter.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths moved;
    offsetter.Execute(moved, distance * kGrid);
    benchmark::DoNotOptimize(moved);
  }
}
BENCHMARK_CAPTURE(clipperOffsetOutline, shrink_1_5mm, -1.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clipperOffsetOutline, shrink_10mm, -10.0)->Unit(benchmark::kMillisecond);

// A traced edge of 2,000 points with pixel noise, notches and spikes, as a photo's subject
// traces (goal for every outline of that size: under 2 ms).
CutPath noisyOutline() {
  std::mt19937 random(7);
  std::normal_distribution<double> jitter(0, 0.004);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Point> points;
  double drift = 0;
  for (int i = 0; i < 2000; ++i) {
    const double a = 2 * std::numbers::pi * i / 2000;
    drift = 0.97 * drift + jitter(random);
    double r = 0.36 + 0.06 * std::sin(3 * a) + drift;
    if (unit(random) < 0.01) r += 0.05 * (unit(random) - 0.4);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return CutPath{{Subpath::fromPoints(points, true)}};
}

void offsetNoisyOutline(benchmark::State& state, double distance) {
  settleHeapAsTheApplicationHas();
  const CutPath outline = noisyOutline();
  for (auto _ : state) benchmark::DoNotOptimize(outline.offset(distance, {60, 60}));
}
BENCHMARK_CAPTURE(offsetNoisyOutline, grow_1_5mm, 1.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(offsetNoisyOutline, grow_5mm, 5.0)->Unit(benchmark::kMillisecond);

// Eight lobed pieces a millimetre apart, which a margin of 3 mm grows into one another.
void offsetPieces(benchmark::State& state, double distance) {
  settleHeapAsTheApplicationHas();
  const CutPath pieces = tracedPieces(8, 1, 250);
  for (auto _ : state) benchmark::DoNotOptimize(pieces.offset(distance, {160, 20}));
}
BENCHMARK_CAPTURE(offsetPieces, apart_0_5mm, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(offsetPieces, grown_together_3mm, 3.0)->Unit(benchmark::kMillisecond);

void resolvePeelTab(benchmark::State& state) {
  settleHeapAsTheApplicationHas();
  const CutPath outline = tracedOutline(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PeelTab::resolve(outline, {60, 60}, 6, 0));
}
BENCHMARK(resolvePeelTab)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
