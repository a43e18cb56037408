#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "model/sticker_group.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/media_selection.h"
#include "ui/inspector/placement_layer_list_view.h"

namespace glimra {
namespace {

// One refresh of the inspector after the sheet's media changed: the seven field assignments
// of a media switch mark it stale once, and the next turn of the event loop refreshes the
// built panel in place, lays it out and paints it (goal: under 2 ms).
void BM_InspectorRefreshAfterMediaChange(benchmark::State& run) {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};
  LibraryManager library;
  UndoManager undo;
  DeferredCutResolver cuts{nullptr};  // answers at once
  InspectorView view(WindowContext{state, library, undo, cuts});
  view.resize(320, 1200);
  view.show();
  QApplication::processEvents();

  const std::vector<CustomMediaType> media = CustomMediaType::builtInPresets();
  const QString custom =
      QStringLiteral("custom:") + QString::fromStdString(media.front().id.text());
  bool toCustom = true;
  for (auto _ : run) {
    run.PauseTiming();
    applyMediaSelection(state, toCustom ? custom : QStringLiteral("builtin:printAndCut"), media);
    toCustom = !toCustom;
    run.ResumeTiming();
    QApplication::processEvents();
    if (view.isStale()) run.SkipWithError("the inspector did not refresh");
  }
}
BENCHMARK(BM_InspectorRefreshAfterMediaChange)->Unit(benchmark::kMicrosecond);

// The sheet's placement list taking the state again after one placement was hidden: 500
// placements of a library of 2000 stickers, each row's sticker found by ID, the rows compared
// and the visible part repainted (goal: under 5 ms).
void BM_PlacementListRefresh(benchmark::State& run) {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};
  LibraryManager library;
  UndoManager undo;
  std::vector<Uuid> stickers;
  state.updateLibrary([&](std::vector<StickerGroup>& groups) {
    groups.push_back(StickerGroup{Uuid::random(), "Local"});
    for (int i = 0; i < 2000; ++i) {
      Sticker sticker;
      sticker.id = Uuid::random();
      sticker.name = "Sticker " + std::to_string(i);
      stickers.push_back(sticker.id);
      groups.front().stickers.push_back(std::move(sticker));
    }
  });
  state.updatePlacements([&](std::vector<Placement>& placements) {
    for (int i = 0; i < 500; ++i) {
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = stickers[std::size_t(i * 4 + 3)];
      placement.size = {96, 96};
      placements.push_back(placement);
    }
  });
  DeferredCutResolver cuts(nullptr);
  PlacementLayerScrollView view(WindowContext{state, library, undo, cuts});
  view.resize(300, 158);
  view.show();
  QApplication::processEvents();

  std::size_t next = 0;
  for (auto _ : run) {
    run.PauseTiming();
    const std::size_t index = next++ % 500;
    state.updatePlacements([&](std::vector<Placement>& placements) {
      placements[index].visible = !placements[index].visible;
    });
    run.ResumeTiming();
    view.refresh();
    view.list()->repaint();
  }
}
BENCHMARK(BM_PlacementListRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimra
