#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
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

// A word or a drawing of several pieces, traced: eight lobed pieces a millimetre apart, which
// a margin of 3 mm grows into one another.
CutPath tracedPieces() {
  CutPath pieces;
  for (int i = 0; i < 8; ++i) {
    for (Subpath piece : tracedOutline(250).subpaths) {
      for (CutNode& node : piece.nodes) node.point = {(node.point.x + i) / 8, node.point.y};
      pieces.subpaths.push_back(std::move(piece));
    }
  }
  return pieces;
}

void offsetPieces(benchmark::State& state, double distance) {
  settleHeapAsTheApplicationHas();
  const CutPath pieces = tracedPieces();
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
