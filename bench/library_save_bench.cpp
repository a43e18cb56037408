#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "event_loop_gap.h"
#include "library/library_manager.h"
#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "scoped_data_home.h"
#include "state/app_state.h"
#include "support/virtual_clock.h"

namespace glimra {
namespace {

// Resident memory of the process, in megabytes (Linux).
double residentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// A library of photo stickers saved in the automatic file and loaded from it as at launch,
// with every image's copy in place.
struct LaunchedPhotoLibrary {
  QTemporaryDir home;
  ScopedDataHome dataHome{home.filePath("data")};
  UserDefaults defaults{home.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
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
    if (round == 0) before = residentMB();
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
    after = residentMB();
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
