#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/placement_cut_resolver.h"

namespace glimra {
namespace {

// A sticker as tracing leaves it: a wobbly closed outline of smooth nodes on a perforation
// layer with the default margin.
Sticker tracedSticker(int count = 600) {
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    const double r = 0.4 + 0.06 * std::sin(3 * a) + 0.004 * std::sin(61 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.perfCut = true;
  layer.cutMarginMM = 1.5;
  layer.path = CutPath{Subpath::smoothBezier(points)};
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {layer};
  return sticker;
}

std::vector<Placement> placements(const Sticker& sticker, int count) {
  std::vector<Placement> out;
  for (int i = 0; i < count; ++i) {
    Placement p;
    p.id = Uuid::random();
    p.stickerID = sticker.id;
    p.size = {120, 120};
    p.position = {60.0 + i % 3 * 120, 60.0 + i / 3 * 10};
    p.peelTab = PeelTab{};
    out.push_back(p);
  }
  return out;
}

// One placement of a freshly traced sticker of 300 outline points, as the canvas resolves it
// the first time the sticker is placed: the margin moves on each round, so nothing is cached.
void resolveTracedOnce(benchmark::State& state) {
  Sticker sticker = tracedSticker(300);
  for (auto _ : state) {
    state.PauseTiming();
    sticker.cutLayers[0].cutMarginMM += 0.001;
    const std::vector<Placement> fresh = placements(sticker, 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(PlacementCutResolver::resolvedCuts(fresh.front(), sticker));
  }
}
BENCHMARK(resolveTracedOnce)->Unit(benchmark::kMillisecond);

// Every placement new to the store, after an edit of the sticker's layer: what the first
// redraw after an edit costs. Each round the margin moves on by a thousandth of a
// millimetre, so no round finds the layer's outline or tab of an earlier one.
void resolveCold(benchmark::State& state) {
  Sticker sticker = tracedSticker();
  for (auto _ : state) {
    state.PauseTiming();
    sticker.cutLayers[0].cutMarginMM += 0.001;
    const std::vector<Placement> fresh = placements(sticker, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    for (const Placement& p : fresh) {
      benchmark::DoNotOptimize(PlacementCutResolver::resolvedCuts(p, sticker));
    }
  }
}
BENCHMARK(resolveCold)->Arg(120)->Unit(benchmark::kMillisecond);

// The same placements asked again, as every redraw does: the store holds a whole sheet, so
// 120 cost no more per placement than 24.
void resolveWarm(benchmark::State& state) {
  const Sticker sticker = tracedSticker();
  const std::vector<Placement> same = placements(sticker, static_cast<int>(state.range(0)));
  for (const Placement& p : same) PlacementCutResolver::resolvedCuts(p, sticker);
  for (auto _ : state) {
    for (const Placement& p : same) {
      benchmark::DoNotOptimize(PlacementCutResolver::resolvedCuts(p, sticker));
    }
  }
}
BENCHMARK(resolveWarm)->Arg(120)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
