#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include "event_loop_gap.h"
#include "library/library_auto_saver.h"
#include "library/library_file_reader.h"
#include "library/library_index.h"
#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "scoped_data_home.h"
#include "state/app_state.h"
#include "support/fake_dialogs.h"
#include "support/virtual_time_runner.h"

namespace glimra {
namespace {

// The automatic library file of 2,000 photo stickers, written once in a data folder of its own.
struct SavedPhotoLibrary {
  QTemporaryDir home;
  ScopedDataHome dataHome{home.filePath("data")};
  QString path;

  SavedPhotoLibrary() {
    UserDefaults defaults(home.filePath("defaults.json"));
    KnownPrinterStore knownPrinters(defaults);
    AppState state(AppState::Services{nullptr, &defaults, &knownPrinters});
    const QTemporaryDir sources;
    state.setLibrary(StickerLibrary(storedPhotoLibrary(sources, 2000)));
    LibraryManager library;
    library.setState(&state);
    library.saveAutoLibrary(state);
    path = LibraryManager::autoLibraryURL();
  }
};

enum class LaunchRead { whole, index, indexThenImages };

// What the launch load does with the file on its worker before the library's names can show:
// read it whole and write every image's scratch copy (as it did), or read its index alone,
// whose images are written afterwards (both steps together beside them).
void BM_LaunchLibraryRead(benchmark::State& state, LaunchRead read) {
  static const SavedPhotoLibrary library;
  std::size_t stickers = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clearStickerPackagesDirectory();
    state.ResumeTiming();
    std::vector<StickerGroup> groups;
    if (read == LaunchRead::whole) {
      const LibraryFileReader file = LibraryFileReader::read(library.path);
      groups = LibraryManager::materializeGroups(file.package.stickers, file.package.groups, {});
    } else {
      LibraryIndex index = LibraryIndex::read(library.path, std::nullopt);
      if (read == LaunchRead::indexThenImages) index.writeImages(0, index.imageCount());
      groups = std::move(index.groups);
    }
    stickers = 0;
    for (const StickerGroup& group : groups) stickers += group.stickers.size();
  }
  if (stickers != 2000) state.SkipWithError("not every sticker was read");
}
BENCHMARK_CAPTURE(BM_LaunchLibraryRead, whole_with_images, LaunchRead::whole)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_LaunchLibraryRead, index_alone, LaunchRead::index)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_LaunchLibraryRead, index_then_images, LaunchRead::indexThenImages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A library file of `count` photo stickers, each with a photo of its own (the photos differ in
// bytes past their end, which every decoder ignores).
struct DistinctPhotoLibraryFile {
  QTemporaryDir folder;
  QString path = folder.filePath("Photos.glimlib");

  explicit DistinctPhotoLibraryFile(int count) {
    const QTemporaryDir sources;
    std::vector<StickerGroup> groups = storedPhotoLibrary(sources, count);
    int number = 0;
    for (StickerGroup& group : groups) {
      for (Sticker& sticker : group.stickers) {
        QFile photo(QString::fromStdString(*sticker.fileURL));
        photo.open(QIODevice::ReadOnly);
        const QString own = sources.filePath(QStringLiteral("own-%1.jpg").arg(++number));
        QFile copy(own);
        copy.open(QIODevice::WriteOnly);
        copy.write(photo.readAll() + QByteArray::number(number));
        sticker.fileURL = own.toStdString();
      }
    }
    LibraryAutoSaver::write(groups, path);
  }
};

// Load Library... of 2,000 photo stickers, each its own photo, while the window goes on drawing
// its frames (each scales a photo smoothly, as drawing a thumbnail or the sheet does; Qt does
// that on its shared threads and waits for them; and each draws the canvas's backdrop into a
// new window-sized image, as while its dots move): the longest time the event loop stands
// still, the most main-thread CPU time within one such gap, the time until the stickers are
// listed, and how often the import progress moved while their images were written.
void BM_LoadLibraryLongestGap(benchmark::State& state) {
  static const DistinctPhotoLibraryFile file(2000);
  const QTemporaryDir home;
  const ScopedDataHome dataHome(home.filePath("data"));
  UserDefaults defaults(home.filePath("defaults.json"));
  KnownPrinterStore knownPrinters(defaults);
  testing::FakeDialogs dialogs;
  AppState app(AppState::Services{nullptr, &defaults, &knownPrinters, &dialogs});
  LibraryManager library;
  library.setState(&app);
  QImage photo(kStoredPhotoWidth, kStoredPhotoHeight, QImage::Format_RGB32);
  photo.fill(Qt::darkGreen);
  QTimer frames;
  QImage backdrop;
  QObject::connect(&frames, &QTimer::timeout, [&photo, &backdrop] {
    benchmark::DoNotOptimize(photo.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    backdrop = QImage(980, 528, QImage::Format_RGB32);
    backdrop.fill(Qt::white);
  });
  frames.start(16);
  int progressSteps = 0;
  QObject::connect(&library.importProgress(), &ImportProgress::changed,
                   [&progressSteps] { ++progressSteps; });
  double longestGap = 0;
  double longestBusy = 0;
  std::size_t stickers = 0;
  for (auto _ : state) {
    // Every image is written anew, as on the first load, not found already there.
    state.PauseTiming();
    clearStickerPackagesDirectory();
    state.ResumeTiming();
    dialogs.openAnswers = {{file.path}};
    EventLoopGapProbe probe;
    const auto outcome = testing::start(library.loadLibrary());
    runEventLoopUntil([&outcome] { return outcome->finished; });
    longestGap = std::max(longestGap, probe.longestGapMilliseconds());
    longestBusy = std::max(longestBusy, probe.longestBusyMilliseconds());
    stickers = 0;
    app.library().forEachSticker([&stickers](const Sticker&) { ++stickers; });
  }
  if (stickers != 2000) state.SkipWithError("not every sticker was loaded");
  state.counters["longest_gap_ms"] = longestGap;
  state.counters["longest_busy_ms"] = longestBusy;
  state.counters["progress_steps"] = progressSteps;
  state.counters["file_mb"] = static_cast<double>(QFile(file.path).size()) / 1e6;
}
BENCHMARK(BM_LoadLibraryLongestGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace glimra
