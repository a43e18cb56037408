/*
 * Times packStickers on random rectangles built before the timed loop, then reports how many came
 * back and the share of the sheet they cover.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "geometry/sheet_packer.h"

namespace glimra {
namespace {

// 96 points to the inch, so 4 x 7 in is 384 x 672.
constexpr double kPointsPerMM = 96 / 25.4;

// Items of 5 to 40 mm a side on a 4 x 7 in sheet with the packing commands' gap and margin.
void packSheet(benchmark::State& state) {
  // The fixed seed gives the same sizes on each run, keeping timings comparable.
  std::mt19937 random(42);
  std::uniform_real_distribution<double> side(5 * kPointsPerMM, 40 * kPointsPerMM);
  std::vector<PackInput> inputs;
  for (int i = 0; i < state.range(0); ++i) {
    PackInput input;
    input.stickerID = Uuid::random();
    input.footprintSize = {side(random), side(random)};
    input.placementSize = input.footprintSize;
    inputs.push_back(input);
  }
  // Outlives the loop because the counters read the last round's result.
  std::vector<PackOutput> outputs;
  for (auto _ : state) {
    outputs = packStickers(inputs, true, false, 384, 672, 2, 2.5 * kPointsPerMM);
    benchmark::DoNotOptimize(outputs);
  }
  double covered = 0;
  for (const PackOutput& output : outputs) covered += output.size.width * output.size.height;
  state.counters["placed"] = static_cast<double>(outputs.size());
  state.counters["sheetCovered"] = covered / (384.0 * 672.0);
}
BENCHMARK(packSheet)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimra
