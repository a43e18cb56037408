#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/deferred_cut_resolver.h"
#include "geometry/placement_cut_resolver.h"
#include "library/library_manager.h"
#include "library_of_one.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "traced_outline.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/inspector_context.h"
#include "ui/kit/inspector_slider.h"

namespace glimra {
namespace {

// The state of a window with one sticker of one layer in its library, placed `count` times
// at `size` (in sheet units), the first placement selected.
struct PlacedSticker {
  PlacedSticker(const StickerCutLayer& layer, int count, Size size)
      : defaults(folder.filePath("defaults.json")),
        knownPrinters(defaults),
        state(AppState::Services{nullptr, &defaults, &knownPrinters}) {
    sticker.id = Uuid::random();
    sticker.name = "Blob";
    sticker.cutLayers = {layer};
    setLibraryOfOne(state, sticker, "Group");
    std::vector<Placement> placements;
    for (int i = 0; i < count; ++i) {
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = sticker.id;
      placement.position = {60.0 + 30 * i, 200};
      placement.size = size;
      placement.peelTab = PeelTab{};
      placement.peelTabLayerID = layer.id;
      placements.push_back(placement);
    }
    state.setPlacements(placements);
    state.setSelection({placements.front().id});
  }

  // The Cut Path section of the selected placement, shown in a window of its own.
  std::unique_ptr<CutPathSection> shownSection() {
    auto section = std::make_unique<CutPathSection>(WindowContext{state, library, undo, cuts});
    section->setContext(InspectorContext::derive(state));
    section->resize(320, 700);
    section->show();
    QApplication::processEvents();
    return section;
  }

  QTemporaryDir folder;
  UserDefaults defaults;
  KnownPrinterStore knownPrinters;
  AppState state;
  LibraryManager library;
  UndoManager undo;
  DeferredCutResolver cuts{nullptr};
  Sticker sticker;
};

StickerCutLayer tracedLayer(CutPath path) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.path = std::move(path);
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.appliesCutMargin = true;
  layer.perfCut = true;
  return layer;
}

// One tick of the margin slider on the Cut Path section of a 2000-node traced sticker placed
// ten times at one size: the live margin, the inspector's context derived once and the
// section shown with it as on the next turn, every
// placement's offset and rounded cuts with its peel tab as the sheet redraws them (through the
// shared store of resolved cuts), and the box of the selected placement's outline that the
// inspector's transform shows (goal: under 8 ms).
void BM_CutPathMarginTick(benchmark::State& run) {
  StickerCutLayer layer = tracedLayer(tracedOutline(2000));
  layer.cornerRadiusMM = 1;
  PlacedSticker placed(layer, 10, {227, 227});  // 60 mm
  AppState& state = placed.state;
  const Sticker& sticker = placed.sticker;

  const std::unique_ptr<CutPathSection> shown = placed.shownSection();
  CutPathSection& section = *shown;

  // Every tick a margin and radius pair not seen before, so the shared store of resolved cuts
  // never answers from an earlier tick: the margin sweeps its 0.1 mm steps, and the radius
  // moves on by one step each sweep.
  int step = 0;
  double radius = 1;
  for (auto _ : run) {
    if (step == 200) {
      run.PauseTiming();
      step = 0;
      radius = radius >= 49 ? 1 : radius + 0.1;
      state.setActiveCutLayerCornerRadius(sticker.id, radius);
      QApplication::processEvents();
      section.setContext(InspectorContext::derive(state));
      run.ResumeTiming();
    }
    emit section.marginSlider()->valueEdited(-10 + 0.1 * step++);
    QApplication::processEvents();
    section.setContext(InspectorContext::derive(state));
    const Sticker& current = *state.sticker(sticker.id);
    std::vector<ResolvedPlacementCut> selected;
    for (const Placement& placement : state.placements()) {
      auto cuts = PlacementCutResolver::resolvedCuts(placement, current);
      benchmark::DoNotOptimize(PlacementCutResolver::resolvedPeelTab(placement, current));
      if (selected.empty()) selected = std::move(cuts);
    }
    // The selected placement's outline box, from the cuts just resolved.
    for (const ResolvedPlacementCut& cut : selected) {
      benchmark::DoNotOptimize(cut.path.bounds({1, 1}));
    }
  }
}
BENCHMARK(BM_CutPathMarginTick)->Unit(benchmark::kMillisecond);

// The inspector's share of one frame of dragging a 70 mm sticker of 200 traced pieces with a
// 3 mm margin while its path is being edited: the placement moves, and the Cut Path section
// is shown the context of the moved placement. A move changes no cut, so nothing is grown
// again (goal, with the canvas's share: under 8 ms a frame).
void BM_CutPathSectionDragFrameOf200Pieces(benchmark::State& run) {
  StickerCutLayer layer = tracedLayer(tracedPieces(20, 10, 120));
  layer.cutMarginMM = 3;
  PlacedSticker placed(layer, 1, {265, 265});  // 70 mm
  AppState& state = placed.state;
  const Uuid placementID = state.placements().front().id;
  state.beginPathEditing(placed.sticker.id, placementID);
  const std::unique_ptr<CutPathSection> shown = placed.shownSection();
  CutPathSection& section = *shown;

  double x = 200;
  for (auto _ : run) {
    x = x > 600 ? 200 : x + 1;
    state.movePlacement(placementID, {x, 300}, nullptr);
    section.setContext(InspectorContext::derive(state));
  }
}
BENCHMARK(BM_CutPathSectionDragFrameOf200Pieces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
