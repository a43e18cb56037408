#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "library/library_manager.h"
#include "model/peel_tab.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/kit/inspector_slider.h"

namespace glimra {
namespace {

// A traced outline of 2000 corner nodes: a wavy blob in the unit box.
CutPath tracedBlob(int nodes) {
  std::vector<Point> points;
  for (int i = 0; i < nodes; ++i) {
    const double angle = 2 * std::numbers::pi * i / nodes;
    const double radius = 0.4 + 0.05 * std::sin(angle * 23);
    points.push_back({0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle)});
  }
  return CutPath{{Subpath::fromPoints(points, true)}};
}

// One tick of a margin drag on the Cut Path section of a 2000-node traced sticker placed ten
// times: the live margin, the section's refresh on the next turn (its hint offsets the path),
// and for every placement what the sheet redraws from it: the offset and rounded outline, its
// peel tab and the bounds the inspector's transform shows (goal: under 8 ms).
void BM_CutPathMarginTick(benchmark::State& run) {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};
  LibraryManager library;
  UndoManager undo;

  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.path = tracedBlob(2000);
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.appliesCutMargin = true;
  layer.perfCut = true;
  layer.cornerRadiusMM = 1;
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.name = "Blob";
  sticker.cutLayers = {layer};
  StickerGroup group;
  group.id = Uuid::random();
  group.name = "Group";
  group.stickers = {sticker};
  state.setLibrary({group});
  std::vector<Placement> placements;
  for (int i = 0; i < 10; ++i) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    placement.position = {60.0 + 30 * i, 200};
    placement.size = {150.0 + 5 * i, 150.0 + 5 * i};
    placement.peelTab = PeelTab{};
    placement.peelTabLayerID = layer.id;
    placements.push_back(placement);
  }
  state.setPlacements(placements);
  state.setSelection({placements.front().id});
  state.beginPathEditing(sticker.id, placements.front().id);

  CutPathSection section(state, library);
  section.setUndoManager(&undo);
  section.resize(320, 700);
  section.show();
  QApplication::processEvents();

  double margin = 1;
  for (auto _ : run) {
    margin = margin >= 3 ? 1 : margin + 0.1;
    emit section.marginSlider()->valueEdited(margin);
    QApplication::processEvents();
    const Sticker& current = *state.sticker(sticker.id);
    for (const Placement& placement : state.placements()) {
      const Size sizeMM = placementSizeMM(placement);
      const CutPath outline = current.cutLayers.front().resolvedPath(sizeMM);
      benchmark::DoNotOptimize(PeelTab::resolve(outline, sizeMM, placement.peelTab->radiusMM,
                                                placement.peelTab->lateralOffsetMM));
      benchmark::DoNotOptimize(current.resolvedCutNodeBounds(sizeMM));
    }
  }
}
BENCHMARK(BM_CutPathMarginTick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
