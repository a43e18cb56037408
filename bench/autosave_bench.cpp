#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>

#include "app/sheet_render_snapshot.h"
#include "event_loop_gap.h"
#include "library/library_manager.h"
#include "phone_photo.h"
#include "photo_library_home.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "process_memory.h"
#include "scoped_data_home.h"
#include "state/app_state.h"
#include "support/virtual_clock.h"
#include "ui/canvas/sheet_preview_png.h"

namespace glimra {
namespace {

// The longest gap of the event loop (wall clock) and the most main-thread CPU time within
// one gap, in milliseconds, from `start` until `done` holds.
struct Gaps {
  double wall = 0;
  double busy = 0;
  void add(const Gaps& other) {
    wall = std::max(wall, other.wall);
    busy = std::max(busy, other.busy);
  }
};

Gaps longestEventLoopGap(const std::function<void()>& start, const std::function<bool()>& done) {
  EventLoopGapProbe probe;
  start();
  runEventLoopUntil(done);
  return {probe.longestGapMilliseconds(), probe.longestBusyMilliseconds()};
}

// Saves brought on by moving the virtual clock on, each run until `done` holds: the gaps,
// and the longest time the clock's move took, which is the copy made on the main thread and
// its hand-over to the worker.
struct SaveRounds {
  Gaps longest;
  double longestStart = 0;

  void run(testing::VirtualClock& clock, Clock::Duration wait, const std::function<bool()>& done) {
    longest.add(longestEventLoopGap(
        [&] {
          QElapsedTimer start;
          start.start();
          clock.advance(wait);
          longestStart = std::max(longestStart, static_cast<double>(start.nsecsElapsed()) / 1e6);
        },
        done));
  }
};

// The same measures over two seconds of an idle event loop: what the machine's load alone
// costs, beside the figures of the saves.
Gaps idleGaps() {
  QElapsedTimer idle;
  idle.start();
  return longestEventLoopGap([] {}, [&idle] { return idle.elapsed() > 2000; });
}

void reportGaps(benchmark::State& state, const Gaps& longest) {
  const Gaps idle = idleGaps();
  state.counters["longest_gap_ms"] = longest.wall;
  state.counters["longest_busy_ms"] = longest.busy;
  state.counters["idle_gap_ms"] = idle.wall;
  state.counters["idle_busy_ms"] = idle.busy;
}

// A change to a library of 500 photo stickers and the automatic save that follows: how long
// the window's event loop stands still at most, while the file is written.
void BM_LibraryAutosaveLongestGap(benchmark::State& state) {
  PhotoLibraryHome home(500);
  LibraryManager manager;
  manager.setState(&home.state);
  manager.startAutoSaveTimer();
  const QString path = LibraryManager::autoLibraryURL();
  SaveRounds rounds;
  int round = 0;
  for (auto _ : state) {
    QFile::remove(path);
    home.changeLibrary(++round);
    rounds.run(home.clock, std::chrono::seconds(300),
               [&] { return QFileInfo::exists(path) && !manager.autoSaver().isSaving(); });
  }
  reportGaps(state, rounds.longest);
  state.counters["save_start_ms"] = rounds.longestStart;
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
  SaveRounds rounds;
  for (auto _ : state) {
    QFile::remove(path);
    home.state.setDocumentModified(true);
    rounds.run(home.clock, std::chrono::seconds(3),
               [&] { return QFileInfo::exists(path) && !home.state.documentModified(); });
  }
  reportGaps(state, rounds.longest);
  state.counters["save_start_ms"] = rounds.longestStart;
  state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_DocumentAutosaveLongestGap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A library of photo stickers saved in the automatic file and loaded from it as at launch,
// with every image's copy in place.
struct LaunchedPhotoLibrary : PhotoLibraryHome {
  LibraryManager manager;

  explicit LaunchedPhotoLibrary(int count) {
    {
      const QTemporaryDir sources;
      LibraryAutoSaver::write(storedPhotoLibrary(sources, count), LibraryManager::autoLibraryURL());
    }
    manager.setState(&state);
    manager.loadOnLaunch();
    runEventLoopUntil([this] {
      return !state.library().empty() && !manager.isWritingLaunchImages() && !manager.isScanning();
    });
    // The setup's own garbage is not the save's to give back.
    ::malloc_trim(0);
  }
};

// One change to a launched library of 1,000 photo stickers (a group renamed) and the automatic
// save that follows: the time from the change to the file in place, and the process's resident
// memory before the change and once the save has ended.
void BM_LibrarySaveAfterChange(benchmark::State& state) {
  LaunchedPhotoLibrary library(1000);
  const QString path = LibraryManager::autoLibraryURL();
  double before = 0;
  double after = 0;
  double worst = 0;
  int round = 0;
  for (auto _ : state) {
    if (round == 0) before = residentMiB();
    QElapsedTimer timer;
    timer.start();
    library.state.updateLibrary([&](std::vector<StickerGroup>& groups) {
      groups.front().name = "Group " + std::to_string(++round);
    });
    bool finished = false;
    const auto connection =
        QObject::connect(&library.manager.autoSaver(), &LibraryAutoSaver::saveFinished,
                         [&finished](bool) { finished = true; });
    library.clock.advance(LibraryAutoSaver::kLongestDelay);
    runEventLoopUntil([&finished] { return finished; });
    QObject::disconnect(connection);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    after = residentMiB();
    worst = std::max(worst, after);
  }
  state.counters["rss_before_mb"] = before;
  state.counters["rss_after_mb"] = after;
  state.counters["rss_growth_mb"] = worst - before;
  state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_LibrarySaveAfterChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace glimra
