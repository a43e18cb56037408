#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "model/cut_path.h"
#include "model/peel_tab.h"

namespace glimra {
namespace {

// A traced-looking outline in the unit box: a lobed blob with pixel-scale wobble, with
// concave stretches where a large margin makes the offset cross itself.
CutPath tracedOutline(int count) {
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    const double r =
        0.38 + 0.08 * std::sin(5 * a) + 0.03 * std::sin(11 * a + 1) + 0.002 * std::sin(173 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return CutPath{{Subpath::fromPoints(points, true)}};
}

void offsetOutline(benchmark::State& state, double distance) {
  const CutPath outline = tracedOutline(2000);
  for (auto _ : state) benchmark::DoNotOptimize(outline.offset(distance, {60, 60}));
}
BENCHMARK_CAPTURE(offsetOutline, grow_1_5mm, 1.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(offsetOutline, shrink_1_5mm, -1.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(offsetOutline, grow_10mm, 10.0)->Unit(benchmark::kMillisecond);

void resolvePeelTab(benchmark::State& state) {
  const CutPath outline = tracedOutline(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PeelTab::resolve(outline, {60, 60}, 6, 0));
}
BENCHMARK(resolvePeelTab)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
