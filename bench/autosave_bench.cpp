#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>

#include "app/sheet_render_snapshot.h"
#include "library/library_manager.h"
#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "scoped_data_home.h"
#include "state/app_state.h"
#include "support/virtual_clock.h"
#include "ui/canvas/sheet_preview_png.h"

namespace glimra {
namespace {

// The longest time, in milliseconds, the event loop went without turning from `start` until
// `done` holds: a 1 ms timer notes the time between its ticks.
double longestEventLoopGap(const std::function<void()>& start, const std::function<bool()>& done) {
  QElapsedTimer sinceTick;
  double longest = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.restart();
  });
  ticker.start();
  sinceTick.start();
  start();
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);  // the tick after the last work
  return std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
}

// The same measure over two seconds of an idle event loop: what the machine's load alone
// costs, beside the figures above.
double idleGap() {
  QElapsedTimer idle;
  idle.start();
  return longestEventLoopGap([] {}, [&idle] { return idle.elapsed() > 2000; });
}

// An application state in its own data folder, on a virtual clock, with a library of
// `count` 1200-px photo stickers.
struct PhotoLibraryHome {
  QTemporaryDir home;
  ScopedDataHome dataHome{home.filePath("data")};
  UserDefaults defaults{home.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  QTemporaryDir photos;

  explicit PhotoLibraryHome(int count) {
    state.setLibrary(StickerLibrary(storedPhotoLibrary(photos, count)));
  }
  void changeLibrary(int round) {
    state.updateLibrary([round](std::vector<StickerGroup>& groups) {
      groups.front().name = "Group " + std::to_string(round);
    });
  }
};

// A change to a library of 500 photo stickers and the automatic save that follows: how long
// the window's event loop stands still at most, while the file is written.
void BM_LibraryAutosaveLongestGap(benchmark::State& state) {
  PhotoLibraryHome home(500);
  LibraryManager manager;
  manager.setState(&home.state);
  manager.startAutoSaveTimer();
  const QString path = LibraryManager::autoLibraryURL();
  double longest = 0;
  double longestStart = 0;
  int round = 0;
  for (auto _ : state) {
    QFile::remove(path);
    home.changeLibrary(++round);
    const double gap = longestEventLoopGap(
        [&] {
          QElapsedTimer start;
          start.start();
          home.clock.advance(std::chrono::seconds(300));
          longestStart = std::max(longestStart, static_cast<double>(start.nsecsElapsed()) / 1e6);
        },
        [&] { return QFileInfo::exists(path) && !manager.autoSaver().isSaving(); });
    longest = std::max(longest, gap);
  }
  state.counters["longest_gap_ms"] = longest;
  state.counters["save_start_ms"] = longestStart;  // the snapshot and the hand-over
  state.counters["idle_gap_ms"] = idleGap();
  state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
  // The same save made on the main thread, as the periodic save once was: what the window
  // would stand still for.
  QElapsedTimer blocking;
  blocking.start();
  manager.saveAutoLibrary(home.state);
  state.counters["blocking_save_ms"] = static_cast<double>(blocking.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_LibraryAutosaveLongestGap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The document's automatic save (3 s after the last change, "autoSave" on) with the same
// library and 500 placements of its stickers on the sheet.
void BM_DocumentAutosaveLongestGap(benchmark::State& state) {
  PhotoLibraryHome home(500);
  home.defaults.setBool("autoSave", true);
  // As the application draws it: from a copy, on the worker that writes the file.
  home.state.sheetPreviewRenderer = [](const AppState& app, int maxDimension) {
    return [sheet = SheetRenderSnapshot::of(app), maxDimension] {
      return renderSheetPreviewPNG(sheet.view(), maxDimension);
    };
  };
  std::vector<Placement> placements;
  home.state.library().forEachSticker([&placements](const Sticker& sticker) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    placement.size = Size{60, 45};
    placement.position =
        Point{40.0 + placements.size() % 10 * 30, 40.0 + placements.size() / 10 * 20};
    placements.push_back(placement);
  });
  home.state.setPlacements(std::move(placements));
  const QString path = home.home.filePath("layout.glimra");
  home.state.setDocumentURL(path);
  double longest = 0;
  for (auto _ : state) {
    QFile::remove(path);
    home.state.setDocumentModified(true);
    const double gap = longestEventLoopGap(
        [&] { home.clock.advance(std::chrono::seconds(3)); },
        [&] { return QFileInfo::exists(path) && !home.state.documentModified(); });
    longest = std::max(longest, gap);
  }
  state.counters["longest_gap_ms"] = longest;
  state.counters["idle_gap_ms"] = idleGap();
  state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_DocumentAutosaveLongestGap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace glimra
