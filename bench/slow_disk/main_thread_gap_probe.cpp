// Does one piece of file work in a window-less application and prints the longest time its main
// thread went without turning its event loop meanwhile, in milliseconds. Run under the slow disk
// (slow_fsync.cpp) to see what a slow sync costs the window.
//
//   glimra_main_thread_gap_probe import <folder of photos>   the photos imported into the library
//   glimra_main_thread_gap_probe settings <count>             a setting changed `count` times
//   glimra_main_thread_gap_probe quit <folder of photos>      the library of the photos saved at a
//                                                             quit as soon as the launch shows it
//   glimra_main_thread_gap_probe place <folder of photos>     a sticker of the photos' library
//                                                             placed as soon as the launch shows it
//   glimra_main_thread_gap_probe fill <folder of photos>      Fill Background on the first photo
//   glimra_main_thread_gap_probe open <folder of photos>      a layout of the photos, none of them
//                                                             in the library, opened; also prints
//                                                             how long until it showed (open_ms)
//
// The data and settings go where the environment's XDG folders say. Every 10 ms the main thread
// hands a small job to Qt's shared pool and waits for it, as Qt's raster painting does while it
// draws a large image: work that fills that pool holds the window too.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "../event_loop_gap.h"
#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace {

// Every 10 ms, a small job handed to Qt's shared pool and waited for, as Qt's painting does: on a
// semaphore, so that the job waits for a thread of the pool rather than being run by the waiter.
class PaintingOnTheSharedPool {
 public:
  PaintingOnTheSharedPool() {
    QObject::connect(&timer_, &QTimer::timeout, [] {
      QSemaphore done;
      QThreadPool::globalInstance()->start([&done] { done.release(); });
      done.acquire();
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

void runEventsUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void runEventsFor(int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  runEventsUntil([&] { return waited.elapsed() >= milliseconds; });
}

// Imports the photos of `folder` into the library `manager` keeps, and waits until they are in.
void importPhotos(glimra::LibraryManager& manager, glimra::AppState& state, const QString& folder) {
  bool done = false;
  [](glimra::LibraryManager& library, glimra::AppState& into, QString photos,
     bool& flag) -> QCoro::Task<void> {
    co_await library.importFolder(std::move(photos), into);
    flag = true;
  }(manager, state, folder, done);
  runEventsUntil([&] { return done; });
}

// The library of the photos saved, and read at the next launch with the scratch copies of its
// images gone, as at every launch: returns as soon as the library shows, while the copies are
// still being written.
void launchWithPhotoLibrary(glimra::LibraryManager& manager, glimra::AppState& state,
                            const QString& folder) {
  {
    glimra::LibraryManager first;
    first.setState(&state);
    importPhotos(first, state, folder);
    first.saveAutoLibrary(state);
  }
  state.setLibrary({});
  glimra::clearStickerPackagesDirectory();
  manager.setState(&state);
  bool loaded = false;
  [](glimra::LibraryManager& library, bool& flag) -> QCoro::Task<void> {
    co_await library.loadOnLaunch();
    flag = true;
  }(manager, loaded);
  runEventsUntil([&] { return loaded; });
}

// The photos of `folder`, each a sticker cut round.
std::vector<glimra::Sticker> photoStickers(const QString& folder) {
  std::vector<glimra::Sticker> stickers;
  const QDir photos(folder);
  for (const QString& name : photos.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
    glimra::Sticker sticker;
    sticker.id = glimra::Uuid::random();
    sticker.name = name.toStdString();
    sticker.fileURL = photos.filePath(name).toStdString();
    glimra::StickerCutLayer layer;
    layer.id = glimra::Uuid::random();
    layer.path = glimra::CutPath::unitRectangle();
    sticker.cutLayers = {layer};
    stickers.push_back(std::move(sticker));
  }
  return stickers;
}

// A layout of the photos of `folder`, one placement each, saved as `path` by a state of its own
// (the one that opens it has none of them in its library).
void writePhotoLayout(const QString& folder, const QString& path, glimra::UserDefaults& defaults,
                      glimra::KnownPrinterStore& knownPrinters) {
  glimra::AppState author(glimra::AppState::Services{nullptr, &defaults, &knownPrinters, nullptr});
  author.sheetPreviewRenderer = [](const glimra::AppState&, int) {
    return [] { return std::optional<QByteArray>(QByteArray("preview")); };
  };
  const std::vector<glimra::Sticker> stickers = photoStickers(folder);
  std::vector<glimra::Placement> placements;
  for (const glimra::Sticker& sticker : stickers) {
    glimra::Placement placement;
    placement.id = glimra::Uuid::random();
    placement.stickerID = sticker.id;
    placement.position = {100.0 + 10.0 * static_cast<double>(placements.size()), 100};
    placement.size = {96, 72};
    placements.push_back(placement);
  }
  author.setLibrary({glimra::StickerGroup{glimra::Uuid::random(), "Photos",
                                          glimra::StickerGroup::Kind::local, stickers}});
  author.setPlacements(std::move(placements));
  if (!author.writeDocument(path)) std::fprintf(stderr, "the layout could not be written\n");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s import <folder> | settings <count> | quit <folder> | place <folder> "
                 "| fill <folder> | open <folder>\n",
                 argv[0]);
    return 2;
  }
  const QString scenario = QString::fromLocal8Bit(argv[1]);
  glimra::UserDefaults defaults(glimra::applicationConfigDirectory() + "/defaults.json");
  glimra::KnownPrinterStore knownPrinters(defaults);
  glimra::AppState state(glimra::AppState::Services{nullptr, &defaults, &knownPrinters, nullptr});
  runEventsFor(100);  // the settings written at start are out of the way

  const PaintingOnTheSharedPool painting;
  std::optional<glimra::EventLoopGapProbe> gaps;
  std::optional<double> openMilliseconds;
  if (scenario == "import") {
    gaps.emplace();
    glimra::LibraryManager manager;
    manager.setState(&state);
    importPhotos(manager, state, QString::fromLocal8Bit(argv[2]));
  } else if (scenario == "quit") {
    // The user quits as soon as the library shows.
    glimra::LibraryManager manager;
    launchWithPhotoLibrary(manager, state, QString::fromLocal8Bit(argv[2]));
    gaps.emplace();
    std::optional<glimra::Uuid> first;
    state.library().forEachSticker([&](const glimra::Sticker& sticker) {
      if (!first) first = sticker.id;
    });
    if (first) manager.renameSticker(*first, "renamed", nullptr);
    manager.saveUnsavedLibrary(glimra::LibraryManager::Waiting::whileAnswering);
  } else if (scenario == "place") {
    // The user drops the library's last sticker on the sheet as soon as the library shows.
    glimra::LibraryManager manager;
    launchWithPhotoLibrary(manager, state, QString::fromLocal8Bit(argv[2]));
    gaps.emplace();
    std::optional<glimra::Uuid> last;
    state.library().forEachSticker([&](const glimra::Sticker& sticker) { last = sticker.id; });
    if (last) state.addSticker(*last, {100, 100}, {50, 50}, nullptr);
    runEventsUntil([&] { return !manager.isWritingLaunchImages(); });
  } else if (scenario == "fill") {
    glimra::LibraryManager manager;
    manager.setState(&state);
    const std::vector<glimra::Sticker> photos = photoStickers(QString::fromLocal8Bit(argv[2]));
    if (photos.empty()) return 2;
    state.setLibrary({glimra::StickerGroup{
        glimra::Uuid::random(), "Photos", glimra::StickerGroup::Kind::local, {photos.front()}}});
    runEventsFor(100);
    gaps.emplace();
    bool done = false;
    [](glimra::LibraryManager& library, glimra::Uuid sticker, bool& flag) -> QCoro::Task<void> {
      co_await library.fillBackground(sticker, Qt::white, std::nullopt, nullptr);
      flag = true;
    }(manager, photos.front().id, done);
    runEventsUntil([&] { return done; });
  } else if (scenario == "open") {
    const QString layout = glimra::applicationDataDirectory() + QStringLiteral("/photos.glimra");
    writePhotoLayout(QString::fromLocal8Bit(argv[2]), layout, defaults, knownPrinters);
    runEventsFor(100);
    gaps.emplace();
    QElapsedTimer opening;
    opening.start();
    std::optional<bool> opened;
    [](glimra::AppState& into, QString path, std::optional<bool>& flag) -> QCoro::Task<void> {
      flag = co_await into.openDocumentInBackground(std::move(path), nullptr, false);
    }(state, layout, opened);
    runEventsUntil([&] { return opened.has_value(); });
    openMilliseconds = static_cast<double>(opening.nsecsElapsed()) / 1e6;
    if (!*opened) return 1;
  } else if (scenario == "settings") {
    gaps.emplace();
    const int count = std::max(1, QString::fromLocal8Bit(argv[2]).toInt());
    for (int i = 0; i < count; ++i) {
      defaults.setNumber("probe", i);
      runEventsFor(20);
    }
  } else {
    std::fprintf(stderr, "unknown scenario %s\n", argv[1]);
    return 2;
  }
  runEventsFor(100);
  std::printf("longest_gap_ms %.1f", gaps->longestGapMilliseconds());
  if (openMilliseconds) std::printf(" open_ms %.1f", *openMilliseconds);
  std::printf("\n");
  return 0;
}
