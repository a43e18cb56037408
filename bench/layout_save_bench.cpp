#include <benchmark/benchmark.h>
#include <malloc.h>
#include <qcoro/qcorotask.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/sheet_render_snapshot.h"
#include "event_loop_gap.h"
#include "geometry/subject_segmenter.h"
#include "library/image_cache.h"
#include "library/library_manager.h"
#include "phone_photo.h"
#include "photo_library_home.h"
#include "platform/file_io.h"
#include "platform/sha256.h"
#include "process_memory.h"
#include "process_seconds.h"
#include "state/app_state.h"
#include "state/layout_recovery.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {
namespace {

// An application state in its own data folder whose layout places every sticker of its
// library `placementsPerSticker` times, its preview drawn as the application draws it.
struct LayoutHome : PhotoLibraryHome {
  LayoutHome(std::vector<StickerGroup> groups, int placementsPerSticker) {
    state.sheetPreviewRenderer = [](const AppState& app, int maxDimension) {
      return sheetPreviewDrawing(app, maxDimension, ImageCache::shared());
    };
    state.setLibrary(StickerLibrary(std::move(groups)));
    std::vector<Placement> placements;
    state.library().forEachSticker([&](const Sticker& sticker) {
      for (int i = 0; i < placementsPerSticker; ++i) {
        Placement placement;
        placement.id = Uuid::random();
        placement.stickerID = sticker.id;
        placement.size = Size{60, 45};
        const std::size_t at = placements.size();
        placement.position = Point{40.0 + static_cast<double>(at % 300) * 2,
                                   40.0 + static_cast<double>(at / 300 % 300) * 2};
        placements.push_back(placement);
      }
    });
    state.setPlacements(std::move(placements));
  }
};

// 60 phone photos of about 1.4 MB each (84 MB), as their stickers keep them: no hash of their
// own, as stickers of a library file written before hashes were kept have none.
std::vector<StickerGroup> sixtyPhotos(const QTemporaryDir& folder) {
  std::vector<QString> photos;
  for (int i = 0; i < 20; ++i) photos.push_back(phonePhoto(folder, i, 3200, 2400));
  StickerGroup group{Uuid::random(), "Photos", StickerGroup::Kind::local, {}};
  for (int i = 0; i < 60; ++i) {
    group.stickers.push_back(photoStickerOf(photos[static_cast<std::size_t>(i) % photos.size()]));
  }
  return {group};
}

// Save of a layout of 60 photos: the longest the main thread's event loop stood still while
// it saved, and the time from Save to the file in place (the first save, which hashes every
// image, and the later ones). Beside them, the same save written on the main thread, as Save
// once was: what the window stood still for then.
void BM_LayoutSaveOfSixtyPhotos(benchmark::State& state) {
  const QTemporaryDir photos;
  LayoutHome home(sixtyPhotos(photos), 1);
  const QString path = home.home.filePath("layout.glimra");
  qint64 imageBytes = 0;
  home.state.library().forEachSticker([&imageBytes](const Sticker& sticker) {
    imageBytes += QFileInfo(QString::fromStdString(*sticker.fileURL)).size();
  });

  // The window shows the stickers: their images are decoded already, as it holds them.
  home.state.library().forEachSticker([](const Sticker& sticker) {
    QCoro::waitFor(ImageCache::shared().image(QString::fromStdString(*sticker.fileURL)));
  });

  EventLoopGapProbe probe;
  std::vector<double> toFile;
  for (auto _ : state) {
    QFile::remove(path);
    home.state.setDocumentModified(true);
    QElapsedTimer timer;
    timer.start();
    if (!home.state.writeDocument(path)) state.SkipWithError("the layout was not saved");
    toFile.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  state.counters["longest_gap_ms"] = probe.longestGapMilliseconds();
  state.counters["longest_busy_ms"] = probe.longestBusyMilliseconds();
  state.counters["first_save_ms"] = toFile.front();
  state.counters["later_save_ms"] = *std::min_element(toFile.begin() + 1, toFile.end());
  state.counters["images_mb"] = static_cast<double>(imageBytes) / 1e6;
  state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;

  QElapsedTimer blocking;
  blocking.start();
  home.state.layoutSaveSnapshot().write(path);
  state.counters["main_thread_save_ms"] = static_cast<double>(blocking.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_LayoutSaveOfSixtyPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Ctrl+S of a layout of 280 photos (about 80 MB) opened from its file, as a user opens one:
// the file written from a library, opened in an application state of its own (whose library
// holds the layout's stickers, or not), its images shown, a placement moved and the layout
// saved, then moved and saved again. The time from Save to the file in place and the
// processor time of the layout's writer meanwhile, for the first save after the open and for
// the second.
void BM_SavesOfAnOpenedLayoutOfPhotos(benchmark::State& state, bool inLibrary) {
  const QTemporaryDir folder;
  const QString path = folder.filePath("photos.glimra");
  const QTemporaryDir photos;
  std::vector<StickerGroup> library = storedPhotoLibrary(photos, 280);
  // A file of its own for each, as a library stores its imports, and hashed as they are: a
  // layout's sticker is then known as the library's own.
  int copies = 0;
  for (StickerGroup& group : library) {
    for (Sticker& sticker : group.stickers) {
      const QString own = photos.filePath(QStringLiteral("own-%1.jpg").arg(++copies));
      QFile::copy(QString::fromStdString(*sticker.fileURL), own);
      sticker.fileURL = own.toStdString();
      sticker.sourceFileHash = sha256Hex(readFile(own));
    }
  }
  {
    LayoutHome written(library, 1);
    if (!written.state.writeDocument(path)) {
      state.SkipWithError("the layout was not written");
      return;
    }
  }
  // The layout writer's thread, by the name the system keeps of it.
  const QString kWriterThread = QStringLiteral("com.glimra.docu");
  std::vector<double> firstWall, firstCpu, secondWall, secondCpu;
  for (auto _ : state) {
    state.PauseTiming();
    PhotoLibraryHome home;
    if (inLibrary) home.state.setLibrary(StickerLibrary(library));
    home.state.sheetPreviewRenderer = [](const AppState& app, int maxDimension) {
      return sheetPreviewDrawing(app, maxDimension, ImageCache::shared());
    };
    if (!home.state.openDocument(path, nullptr)) {
      state.SkipWithError("the layout did not open");
      break;
    }
    home.state.library().forEachSticker([](const Sticker& sticker) {
      if (sticker.fileURL)
        QCoro::waitFor(ImageCache::shared().image(QString::fromStdString(*sticker.fileURL)));
    });
    state.ResumeTiming();
    const auto moveAndSave = [&](std::vector<double>& wall, std::vector<double>& cpu) {
      const Placement& moved = home.state.placements().front();
      home.state.movePlacement(moved.id, Point{moved.position.x + 1, moved.position.y}, nullptr);
      home.state.setDocumentModified(true);
      const double cpuBefore = threadSeconds(kWriterThread);
      QElapsedTimer timer;
      timer.start();
      if (!home.state.save()) state.SkipWithError("the layout was not saved");
      wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      cpu.push_back((threadSeconds(kWriterThread) - cpuBefore) * 1e3);
    };
    moveAndSave(firstWall, firstCpu);
    moveAndSave(secondWall, secondCpu);
  }
  const auto least = [](const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
  };
  state.counters["first_save_ms"] = least(firstWall);
  state.counters["first_save_cpu_ms"] = least(firstCpu);
  state.counters["second_save_ms"] = least(secondWall);
  state.counters["second_save_cpu_ms"] = least(secondCpu);
  state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK_CAPTURE(BM_SavesOfAnOpenedLayoutOfPhotos, stickersNew, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SavesOfAnOpenedLayoutOfPhotos, stickersInLibrary, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Ctrl+S of the same layout shown in the main window (1600 x 1000, its images drawn): the
// longest the main thread's event loop stood still, and the most processor time it spent
// between two turns, from the command to the file in place. The save's start (the window
// going busy, the layout copied) is one such stretch; the rest of the save goes on beside the
// window.
void BM_SaveStartOfSixtyPhotosInTheWindow(benchmark::State& state) {
  const QTemporaryDir photos;
  LayoutHome home(sixtyPhotos(photos), 1);
  LibraryManager library;
  ToolbarDisplayMode toolbarMode{home.defaults};
  MainWindowView window(home.state, library, toolbarMode, home.defaults, nullptr, home.clock);
  window.resize(1600, 1000);
  window.show();
  if (auto* picker = window.canvas()->findChild<DevicePickerView*>()) picker->flow().dismiss();
  // Past the dot grid's first moving seconds, with every picture drawn.
  home.clock.advance(std::chrono::seconds(31));
  runEventLoopUntil([&window] { return window.canvas()->areImagesSettled(); });
  const QString path = home.home.filePath("layout.glimra");

  double longestGap = 0;
  double longestBusy = 0;
  for (auto _ : state) {
    home.state.setDocumentModified(true);
    runEventLoopUntil([] { return true; });
    EventLoopGapProbe probe;
    bool saved = false;
    QTimer::singleShot(0, &window, [&] { saved = home.state.writeDocument(path); });
    runEventLoopUntil([&saved] { return saved; });
    longestGap = std::max(longestGap, probe.longestGapMilliseconds());
    longestBusy = std::max(longestBusy, probe.longestBusyMilliseconds());
  }
  state.counters["longest_gap_ms"] = longestGap;
  state.counters["longest_busy_ms"] = longestBusy;
}
BENCHMARK(BM_SaveStartOfSixtyPhotosInTheWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

// The first photo selected after a save of a layout of 60 photos reads the subject segmenter's
// network (freed when no Remove Background followed for a while): the process's resident memory
// after the read beside before it, with the network's file size. The save freed blocks of
// megabytes (each photo's bytes and text), after which the allocator keeps what the read frees
// unless it is given back.
void BM_NetworkReadAfterLayoutSave(benchmark::State& state) {
  const QTemporaryDir photos;
  LayoutHome home(sixtyPhotos(photos), 1);
  const QString path = home.home.filePath("layout.glimra");
  SubjectSegmenter segmenter;
  double saveGrowth = 0;
  double readGrowth = 0;
  for (auto _ : state) {
    ::malloc_trim(0);
    const double beforeSave = residentMiB();
    home.state.setDocumentModified(true);
    if (!home.state.writeDocument(path)) state.SkipWithError("the layout was not saved");
    const double beforeRead = residentMiB();
    saveGrowth = std::max(saveGrowth, beforeRead - beforeSave);
    try {
      segmenter.prepare();
    } catch (const SubjectSegmenter::Unavailable& error) {
      state.SkipWithError(error.what());
      break;
    }
    readGrowth = std::max(readGrowth, residentMiB() - beforeRead);
    segmenter.release();
  }
  state.counters["save_growth_mb"] = saveGrowth;
  state.counters["read_growth_mb"] = readGrowth;
  state.counters["network_mb"] =
      static_cast<double>(QFileInfo(SubjectSegmenter::installedNetwork()).size()) / (1 << 20);
}
BENCHMARK(BM_NetworkReadAfterLayoutSave)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// A layout of 100,000 placements kept as the process is told to end: the time to the kept
// file, which must stay well within the 8 s the desktop leaves, and the part of it spent on
// the main thread.
void BM_KeepLayoutOfHundredThousandPlacements(benchmark::State& state) {
  const QTemporaryDir photos;
  std::vector<StickerGroup> groups = storedPhotoLibrary(photos, 10);
  LayoutHome home(std::move(groups), 10'000);
  home.state.setDocumentModified(true);
  double mainThread = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QFuture<LayoutRecovery::Kept> keeping = home.state.documentFiles().recovery().startKeeping();
    mainThread = std::max(mainThread, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    const LayoutRecovery::Kept kept = keeping.result();
    if (!kept.path) state.SkipWithError(kept.failure.toStdString().c_str());
    if (kept.path) QFile::remove(*kept.path);
  }
  state.counters["main_thread_ms"] = mainThread;
  state.counters["placements"] = static_cast<double>(home.state.placements().size());
  // Kept as it once was, on the main thread with the sheet's preview drawn.
  const QString path = home.home.filePath("kept.glimra");
  QElapsedTimer drawn;
  drawn.start();
  home.state.layoutSaveSnapshot().write(path);
  state.counters["with_preview_on_main_thread_ms"] =
      static_cast<double>(drawn.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_KeepLayoutOfHundredThousandPlacements)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
}  // namespace glimra
