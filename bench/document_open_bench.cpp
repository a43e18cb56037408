#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "event_loop_gap.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "model/session_document.h"
#include "photo_layouts.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "process_memory.h"
#include "state/app_state.h"
#include "support/geometry_test_support.h"
#include "ui/canvas/canvas_widget.h"

namespace glimra {
namespace {

constexpr int kPhotos = 40;
constexpr int kPlacements = 200;

// A saved layout of 200 placements of 40 photo stickers, each with its image embedded.
struct PhotoLayout {
  QTemporaryDir folder;
  QString path = folder.filePath("photos.glimra");

  PhotoLayout() {
    SessionDocument document;
    document.documentID = Uuid::random();
    document.settings = SheetSettings::makeDefault();
    for (int i = 0; i < kPhotos; ++i)
      document.stickers.push_back(photoAsset(i, photoJPEG(i), "jpg"));
    for (int i = 0; i < kPlacements; ++i) {
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = document.stickers[static_cast<std::size_t>(i % kPhotos)].id;
      placement.position = {20.0 + 10 * (i % 30), 20.0 + 20 * (i / 30)};
      placement.size = {40, 30};
      document.placements.push_back(placement);
    }
    document.previewPNGData = photoJPEG(kPhotos);
    document.write(path);
  }
};

enum class Opening { onTheMainThread, inTheBackground, onAShownCanvas };

// Opens the layout again and again into one state, its assets written under a data folder of
// its own, and reports the longest time the event loop stood still meanwhile. On a shown
// canvas it is opened in the background, and the time runs until the canvas has painted the
// layout with its images, the first repaints after the swap included.
void BM_OpenPhotoLayout(benchmark::State& bench, Opening opening) {
  static const PhotoLayout layout;
  const QTemporaryDir data;
  const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  {
    UserDefaults defaults{data.filePath("defaults.json")};
    AppState state{AppState::Services{nullptr, &defaults, nullptr, nullptr}};
    LibraryManager library;
    UndoManager undo;
    DeferredCutResolver cuts{nullptr};  // answers at once
    double longestGap = 0;
    double longestBusy = 0;
    for (auto _ : bench) {
      // A canvas of its own each time, which has drawn nothing of the layout yet.
      std::optional<CanvasWidget> canvas;
      if (opening == Opening::onAShownCanvas) {
        canvas.emplace(WindowContext{state, library, undo, cuts});
        canvas->resize(1440, 900);
        canvas->show();
        state.newDocument(nullptr);
        runEventLoopUntil([&canvas] { return !canvas->isViewMoving(); });
      }
      EventLoopGapProbe probe;
      const bool opened =
          opening == Opening::onTheMainThread
              ? state.openDocument(layout.path, nullptr)
              : QCoro::waitFor(state.openDocumentInBackground(layout.path, nullptr));
      if (canvas) {
        runEventLoopUntil(
            [&canvas] { return canvas->areImagesSettled() && !canvas->isViewMoving(); });
      }
      longestGap = std::max(longestGap, probe.longestGapMilliseconds());
      longestBusy = std::max(longestBusy, probe.longestBusyMilliseconds());
      if (!opened || state.placements().size() != kPlacements) bench.SkipWithError("not opened");
    }
    bench.counters["longest_gap_ms"] = longestGap;
    bench.counters["longest_busy_ms"] = longestBusy;
  }
  qputenv("XDG_DATA_HOME", savedDataHome);
}
BENCHMARK_CAPTURE(BM_OpenPhotoLayout, on_the_main_thread, Opening::onTheMainThread)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenPhotoLayout, in_the_background, Opening::inTheBackground)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenPhotoLayout, on_a_shown_canvas, Opening::onAShownCanvas)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

constexpr int kLargePhotos = 40;

// A layout of 40 such photos, one placement each: about 1.1 GB on disk, twice what the reader
// once took.
struct LargePhotoLayout {
  QTemporaryDir folder;
  QString path = folder.filePath("large.glimra");
  double imageBytes = 0;

  SessionDocument document() const {
    const QByteArray photo = noisyPhotoPNG();
    SessionDocument document;
    document.documentID = Uuid::random();
    document.settings = SheetSettings::makeDefault();
    for (int i = 0; i < kLargePhotos; ++i) {
      document.stickers.push_back(photoAsset(i, photo, "png"));
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = document.stickers.back().id;
      placement.position = {20.0 + 40 * (i % 8), 20.0 + 40 * (i / 8)};
      placement.size = {36, 36};
      document.placements.push_back(placement);
    }
    document.previewPNGData = photoJPEG(kLargePhotos);
    return document;
  }

  LargePhotoLayout() {
    const SessionDocument made = document();
    imageBytes = static_cast<double>(made.stickers.front().imageData->size()) * kLargePhotos;
    made.write(path);
  }
};

// The save of the layout of 40 photos of 20 MB, read back before it takes the place of the
// file there: its time, and its file's size.
void BM_SaveLargePhotoLayout(benchmark::State& bench) {
  const QTemporaryDir folder;
  const QString path = folder.filePath("large.glimra");
  const SessionDocument document = LargePhotoLayout().document();
  for (auto _ : bench) document.write(path);
  bench.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_SaveLargePhotoLayout)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The open of that layout as the application opens it (read, its images written out, their
// texts kept for the next save): its time, and its peak memory over the images' size.
void BM_OpenLargePhotoLayout(benchmark::State& bench) {
  static const LargePhotoLayout layout;
  const QTemporaryDir data;
  const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  {
    UserDefaults defaults{data.filePath("defaults.json")};
    double peak = 0;
    for (auto _ : bench) {
      bench.PauseTiming();
      std::optional<AppState> state;
      state.emplace(AppState::Services{nullptr, &defaults, nullptr, nullptr});
      const double before = startMemoryFigures();
      bench.ResumeTiming();
      const bool opened = state->openDocument(layout.path, nullptr);
      bench.PauseTiming();
      peak = std::max(peak, processStatusBytes("VmHWM:") - before);
      if (!opened || state->placements().size() != kLargePhotos) {
        bench.SkipWithError("not opened");
      }
      state.reset();
      bench.ResumeTiming();
    }
    bench.counters["images_MB"] = layout.imageBytes / (1 << 20);
    bench.counters["peak_MB"] = peak / (1 << 20);
    bench.counters["peak_over_images"] = peak / layout.imageBytes;
  }
  qputenv("XDG_DATA_HOME", savedDataHome);
}
BENCHMARK(BM_OpenLargePhotoLayout)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace glimra
