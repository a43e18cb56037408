#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace glimra {
namespace {

// A wavy closed outline of `count` smooth nodes, like a traced sticker.
CutPath tracedLookingPath(std::mt19937& random, int count) {
  std::uniform_real_distribution<double> wobble(0.38, 0.5);
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    const double r = wobble(random);
    points.push_back({0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle)});
  }
  CutPath path;
  path.subpaths = Subpath::smoothBezier(points);
  return path;
}

// Pack Sheet from a library of 1000 stickers of 10 to 40 mm, each with a traced layer and a
// rectangle layer; the pack cycle starts afresh in every round.
void packSheetFromLibrary(benchmark::State& state) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath("defaults.json"));
  KnownPrinterStore knownPrinters(defaults);
  AppState app(AppState::Services{nullptr, &defaults, &knownPrinters});

  std::mt19937 random(7);
  std::uniform_real_distribution<double> side(10 * 96 / 25.4, 40 * 96 / 25.4);
  StickerGroup group;
  group.id = Uuid::random();
  for (int i = 0; i < state.range(0); ++i) {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.preferredPlacementSize = Size{side(random), side(random)};
    StickerCutLayer traced;
    traced.id = Uuid::random();
    traced.kind = StickerCutLayer::Kind::imageTrace;
    traced.path = tracedLookingPath(random, 48);
    StickerCutLayer rectangle;
    rectangle.id = Uuid::random();
    rectangle.path = CutPath::unitRectangle();
    rectangle.cutMarginMM = 1;
    sticker.cutLayers = {traced, rectangle};
    group.stickers.push_back(std::move(sticker));
  }
  app.setLibrary({group});

  for (auto _ : state) {
    app.autoPackedStickerIDs.clear();
    app.packSheet(false, nullptr);
    benchmark::DoNotOptimize(app.placements().data());
  }
  state.counters["placed"] = static_cast<double>(app.placements().size());
}
BENCHMARK(packSheetFromLibrary)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
