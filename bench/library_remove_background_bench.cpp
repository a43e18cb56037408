#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <optional>

#include "library/image_cache.h"
#include "library/library_manager.h"
#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "process_memory.h"
#include "scoped_data_home.h"
#include "state/app_state.h"

namespace glimra {
namespace {

template <class T>
void runToEnd(QCoro::Task<T> task) {
  bool done = false;
  [](QCoro::Task<T> running, bool& into) -> QCoro::Task<void> {
    co_await std::move(running);
    into = true;
  }(std::move(task), done);
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A library of one twelve-megapixel phone photo, in its own data folder.
struct PhotoLibrary {
  QTemporaryDir home;
  ScopedDataHome dataHome{home.filePath("data")};
  UserDefaults defaults{home.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};
  QTemporaryDir photos;
  Sticker photo = photoStickerOf(phonePhoto(photos, 1));

  PhotoLibrary() {
    state.setLibrary(StickerLibrary(
        {StickerGroup{Uuid::random(), "Photos", StickerGroup::Kind::local, {photo}}}));
  }
  // Puts the photo back, so every round cuts the same picture.
  void reset() {
    state.updateSticker(photo.id, [&](Sticker& sticker) { sticker = photo; });
  }
  QString imageFile() const { return QString::fromStdString(*state.sticker(photo.id)->fileURL); }
};

// Remove Background as the window runs it on a twelve-megapixel photo, after the session's
// first has read the network: the library's whole call (cut-out, file, outline, swap) and the
// new image's arrival in the image cache the canvas and the library's tiles draw from. The
// resident memory is taken before the first run and after the network is freed again.
void BM_LibraryRemoveBackground12Megapixels(benchmark::State& state) {
  PhotoLibrary library;
  LibraryManager manager;
  manager.setState(&library.state);
  const double before = residentMiB();
  runToEnd(manager.removeBackground(library.photo.id, nullptr));
  if (library.imageFile() == QString::fromStdString(*library.photo.fileURL)) {
    state.SkipWithError("the photo did not go through");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    library.reset();
    state.ResumeTiming();
    runToEnd(manager.removeBackground(library.photo.id, nullptr));
    runToEnd(ImageCache::shared().image(library.imageFile()));
  }
  manager.forgetSubjectNetwork();
  ImageCache::shared().invalidate();
  state.counters["resident_before_MiB"] = before;
  state.counters["resident_after_MiB"] = residentMiB();
}
BENCHMARK(BM_LibraryRemoveBackground12Megapixels)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
}  // namespace glimra
