// Ends a window-less application as soon as its launch shows a library of photos, while the
// launch still writes the library's image copies, and prints how long the ending took. Run under
// the slow disk (slow_fsync.cpp) to see what a slow sync costs the ending.
//
//   glimra_ending_probe prepare <folder of photos> [count]
//                                the photos imported and saved as the library (on a plain disk,
//                                before the others); with a count, that many noisy photos are
//                                made in the folder first
//   glimra_ending_probe signal   a sticker of the library placed as soon as it shows, then the
//                                ending at a signal (a logout): prints "keep_ms N exit_ms N kept
//                                B", the ending's own steps, the time until every object and pool
//                                is gone, and whether the placed layout was kept in a file
//   glimra_ending_probe quit     the quit as soon as the library shows: prints "exit_ms N"
//   ... signal selected, quit selected
//                                the same with a photo of the library selected just before, so
//                                that the subject network is being read as the process ends
//
// The data and settings go where the environment's XDG folders say.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_delegate.h"
#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "platform/app_paths.h"
#include "platform/app_pools.h"
#include "platform/dialog_wait.h"
#include "platform/dialogs.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/ending_notes.h"

namespace {

// Nobody answers: every alert is dismissed, every panel cancelled.
class NoAnswers final : public glimra::Dialogs {
 public:
  glimra::AlertAnswer runAlert(const glimra::Alert&) override { return {}; }
  QStringList chooseFilesToOpen(const glimra::OpenPanel&) override { return {}; }
  std::optional<QString> chooseSaveLocation(const glimra::SavePanel&) override {
    return std::nullopt;
  }
  void openUrl(const QUrl&) override {}
  bool waitFor(glimra::DialogWait& wait) override {
    while (!wait.isDone()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return true;
  }
};

void runEventsUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void finish(QCoro::Task<void> task) {
  bool done = false;
  [](QCoro::Task<void> running, bool& flag) -> QCoro::Task<void> {
    co_await std::move(running);
    flag = true;
  }(std::move(task), done);
  runEventsUntil([&] { return done; });
}

// Whether the layout was kept in a file, as the note for the next start says.
bool layoutKept(const glimra::UserDefaults& defaults) {
  const auto note = defaults.object(glimra::EndingNotes::kRecoveredLayoutKey);
  if (!note || !note->contains("path") || !(*note)["path"].is_string()) return false;
  const QFileInfo file(QString::fromStdString((*note)["path"].get<std::string>()));
  return file.isFile() && file.size() > 0;
}

// `count` photos of 1200 x 900 with noise that does not compress, as JPEGs in `folder`.
void makePhotos(const QString& folder, int count) {
  QDir().mkpath(folder);
  QRandomGenerator random(11);
  for (int i = 0; i < count; ++i) {
    QImage image(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        line[x] =
            qRgb((x + i * 40) % 256, (y + i * 17) % 256, static_cast<int>(random.bounded(256)));
    }
    image.save(QStringLiteral("%1/photo %2.jpg").arg(folder).arg(i), "JPEG", 90);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer ended;
  std::optional<qint64> keepMs;
  bool kept = false;
  const QString scenario = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
  const bool photoSelected = argc >= 3 && QString::fromLocal8Bit(argv[2]) == "selected";
  {
    QApplication application(argc, argv);
    if (scenario != "prepare" && scenario != "signal" && scenario != "quit") {
      std::fprintf(stderr, "usage: %s prepare <folder> | signal | quit\n", argv[0]);
      return 2;
    }
    NoAnswers dialogs;
    glimra::UserDefaults defaults(glimra::applicationConfigDirectory() + "/defaults.json");
    glimra::KnownPrinterStore knownPrinters(defaults);
    auto state = std::make_unique<glimra::AppState>(
        glimra::AppState::Services{nullptr, &defaults, &knownPrinters, &dialogs});
    auto manager = std::make_unique<glimra::LibraryManager>();
    manager->setState(state.get());
    if (scenario == "prepare") {
      if (argc < 3) return 2;
      const QString folder = QString::fromLocal8Bit(argv[2]);
      if (argc >= 4) makePhotos(folder, QString::fromLocal8Bit(argv[3]).toInt());
      finish(manager->importFolder(folder, *state));
      manager->saveAutoLibrary(*state);
      return 0;
    }
    // The launch, as the application's: the last run's copies gone, the library read.
    glimra::clearStickerPackagesDirectory();
    finish(manager->loadOnLaunch());
    auto delegate = std::make_unique<glimra::AppDelegate>(dialogs);
    delegate->appState = state.get();
    delegate->libraryManager = manager.get();
    if (photoSelected) {
      std::optional<glimra::Uuid> first;
      state->library().forEachSticker([&](const glimra::Sticker& sticker) {
        if (!first) first = sticker.id;
      });
      state->setSelectedLibraryStickerID(first);
    }
    if (scenario == "signal") {
      std::optional<glimra::Uuid> last;
      state->library().forEachSticker([&](const glimra::Sticker& sticker) { last = sticker.id; });
      if (last) state->addSticker(*last, {100, 100}, {50, 50}, nullptr);
      ended.start();
      delegate->endWithoutQuestions();
      keepMs = ended.elapsed();
      kept = layoutKept(defaults);
    } else {
      ended.start();
      delegate->applicationWillTerminate();
    }
    // Then everything goes, as at the end of main.
    delegate.reset();
    manager.reset();
    state.reset();
  }
  const qint64 exitMs = ended.elapsed();
  if (keepMs) {
    std::printf("keep_ms %lld exit_ms %lld kept %d\n", static_cast<long long>(*keepMs),
                static_cast<long long>(exitMs), kept ? 1 : 0);
  } else {
    std::printf("exit_ms %lld\n", static_cast<long long>(exitMs));
  }
  // As the application ends: what only reads is left behind.
  return glimra::endLeavingUnwaitedWork(0);
}
