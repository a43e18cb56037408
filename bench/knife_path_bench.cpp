// The knife path of traced stickers side by side with the clipping library it stands on: the
// library's own offset and union of the same flattened pieces is what a resolution may cost.
#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <cmath>
#include <vector>

#include "geometry/placement_cut_resolver.h"
#include "traced_outline.h"

namespace glimra {
namespace {

constexpr double kGrid = 1e5;  // integer steps per millimetre, as the knife path rounds

// The pieces flattened as the offset flattens them, each grown by `distance` with mitred
// corners, and the grown rings united, all by the library.
std::size_t clipperAlone(const CutPath& pieces, double distance, Size size) {
  ClipperLib::Clipper clipper;
  for (const std::vector<Point>& polyline :
       pieces.flattenedSubpaths(CutPath::kOutlineFlatteningTolerance)) {
    ClipperLib::Path path;
    path.reserve(polyline.size());
    for (const Point& p : polyline) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * size.width * kGrid)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * size.height * kGrid)));
    }
    ClipperLib::ClipperOffset offsetter(4);
    offsetter.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offsetter.Execute(grown, distance * kGrid);
    clipper.AddPaths(grown, ClipperLib::ptSubject, true);
  }
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return static_cast<std::size_t>(tree.Total());
}

// A 70 mm sticker of 200 traced pieces cut at a 3 mm margin, which grows most of them into
// one another.
const CutPath& twoHundredPieces() {
  static const CutPath pieces = tracedPieces(20, 10, 120);
  return pieces;
}

void knifeOf200Pieces(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(twoHundredPieces().offset(3, {70, 70}));
}
BENCHMARK(knifeOf200Pieces)->Unit(benchmark::kMillisecond);

void clipperAloneOf200Pieces(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(clipperAlone(twoHundredPieces(), 3, {70, 70}));
}
BENCHMARK(clipperAloneOf200Pieces)->Unit(benchmark::kMillisecond);

// A sticker of eight traced pieces placed 200 times, each at its own size, as a sheet is
// first drawn: every placement's cut is resolved afresh.
Sticker eightPieceSticker() {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.cutMarginMM = 1.5;
  layer.path = tracedPieces(4, 2, 150);
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {layer};
  return sticker;
}

std::vector<Placement> ownSizes(const Sticker& sticker) {
  std::vector<Placement> placements;
  for (int i = 0; i < 200; ++i) {
    Placement p;
    p.id = Uuid::random();
    p.stickerID = sticker.id;
    p.size = {150.0 + i, 75.0 + i / 2.0};  // about 40 to 93 mm wide
    p.position = {100.0 + i % 10 * 200, 100.0 + i / 10 * 120};
    placements.push_back(p);
  }
  return placements;
}

void knifeOfASheetOfOwnSizes(benchmark::State& state) {
  Sticker sticker = eightPieceSticker();
  for (auto _ : state) {
    state.PauseTiming();
    // Nothing of an earlier round is found in the store.
    sticker.cutLayers[0].cutMarginMM += 0.001;
    const std::vector<Placement> placements = ownSizes(sticker);
    state.ResumeTiming();
    for (const Placement& p : placements) {
      benchmark::DoNotOptimize(PlacementCutResolver::resolvedCuts(p, sticker));
    }
  }
}
BENCHMARK(knifeOfASheetOfOwnSizes)->Unit(benchmark::kMillisecond);

void clipperAloneOfASheetOfOwnSizes(benchmark::State& state) {
  const Sticker sticker = eightPieceSticker();
  const std::vector<Placement> placements = ownSizes(sticker);
  for (auto _ : state) {
    for (const Placement& p : placements) {
      benchmark::DoNotOptimize(clipperAlone(sticker.cutLayers[0].path, 1.5, p.sizeMM()));
    }
  }
}
BENCHMARK(clipperAloneOfASheetOfOwnSizes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
