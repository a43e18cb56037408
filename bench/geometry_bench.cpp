#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "model/cut_path.h"
#include "model/peel_tab.h"
#include "traced_outline.h"

namespace glimra {
namespace {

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
