#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "geometry/auto_tracer.h"
#include "geometry/vector_drawing.h"
#include "library/library_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/fake_dialogs.h"
#include "support/virtual_clock.h"
#include "support/virtual_time_runner.h"

// `glimra-stalled-import STALLED SIGNAL DRAWING PHOTO...`, run with a read of STALLED held for
// good inside the read (held_read.cpp, which makes SIGNAL once it holds one): imports STALLED as
// a photo dropped on the library, and once its read is held imports the PHOTOs after it, then
// draws DRAWING and decodes the first photo's stored copy on the main thread, as the window does
// for a drag preview and a placement. Says on its standard output, a line each, how many PHOTOs
// landed as stickers with their copies stored, and whether the drawing and the copy decoded. It
// ends without waiting for the held read; a process that never says so is held behind it.
int main(int argc, char** argv) {
  using namespace glimra;
  if (argc < 5) return 2;
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  const QString stalled = arguments.at(1);
  const QString signal = arguments.at(2);
  const QString drawing = arguments.at(3);
  const QStringList photos = arguments.mid(4);

  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  testing::FakeDialogs dialogs;
  AppState state(AppState::Services{&clock, &defaults, &knownPrinters, &dialogs});
  LibraryManager manager;
  manager.setState(&state);

  QCoro::Task<void> held = manager.importFiles({stalled}, std::nullopt, state);
  while (!QFileInfo::exists(signal)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

  const auto imported = testing::runInRealTime(manager.importFiles(photos, std::nullopt, state));
  int landed = 0;
  QString copy;
  for (const QString& photo : photos) {
    const std::string name = QFileInfo(photo).completeBaseName().toStdString();
    const auto found = state.library().findSticker(
        [&name](const Sticker& sticker) { return sticker.name == name; });
    if (!found) continue;
    const Sticker& sticker = state.library().stickerAt(*found);
    if (!sticker.fileURL || !QFileInfo(QString::fromStdString(*sticker.fileURL)).isFile()) continue;
    if (copy.isEmpty()) copy = QString::fromStdString(*sticker.fileURL);
    ++landed;
  }
  std::printf("landed %d of %lld%s\n", landed, static_cast<long long>(photos.size()),
              imported.finished ? "" : ", the import unfinished");
  std::fflush(stdout);

  const auto drawn = VectorDrawing::draw(drawing, [](QSizeF size) {
    return size.toSize().expandedTo({1, 1});
  });
  std::printf("drawing %s\n", drawn && !drawn->isNull() ? "drawn" : "not drawn");
  const auto decoded = AutoTracer::loadImage(copy);
  std::printf("copy %s\n", decoded && !decoded->isNull() ? "decoded" : "not decoded");
  std::fflush(stdout);
  // The held read never returns: the process goes without waiting for its thread.
  std::_Exit(0);
}
