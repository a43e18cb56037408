#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "library/library_file_reader.h"
#include "library/library_index.h"
#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "scoped_data_home.h"
#include "state/app_state.h"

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

}  // namespace
}  // namespace glimra
