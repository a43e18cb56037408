#pragma once

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "library/library_manager.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/fake_dialogs.h"
#include "support/virtual_clock.h"
#include "support/virtual_time_runner.h"

namespace glimra::testing {

// Real image files for imports: what a user's folder holds.
inline QImage discOnTransparent(int width, int height, QColor color = Qt::red) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.6, height * 0.6));
  return image;
}

inline QImage blobOnWhite(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(20, 40, 160));
  painter.drawRect(QRectF(width * 0.25, height * 0.25, width * 0.5, height * 0.5));
  return image;
}

inline QString writeImage(
    const QString& path, const QImage& image, const char* format,
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImageWriter writer(path, format);
  writer.setTransformation(orientation);
  EXPECT_TRUE(writer.write(image)) << path.toStdString();
  return path;
}

inline QString writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline const QByteArray& squareSVG() {
  static const QByteArray svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
      "<rect x='10' y='10' width='80' height='80' fill='green'/></svg>";
  return svg;
}

// Runs a coroutine to its end, letting the tracing worker and the event loop work.
template <class T>
Outcome<T> finish(QCoro::Task<T> task) {
  const Outcome<T> outcome = runInRealTime(std::move(task));
  EXPECT_TRUE(outcome.finished) << "the task did not end";
  return outcome;
}

// A library manager on an application state with its own defaults, clock and dialogs, in
// an empty data folder.
struct LibraryFixture : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  VirtualClock clock;
  FakeDialogs dialogs;
  std::unique_ptr<AppState> state;
  std::unique_ptr<LibraryManager> manager;

  LibraryFixture() {
    QDir(applicationDataDirectory()).removeRecursively();
    restart();
  }
  ~LibraryFixture() override {
    manager.reset();
    state.reset();
  }

  // A new state and manager, as at the next launch (without loading).
  void restart() {
    manager.reset();
    state =
        std::make_unique<AppState>(AppState::Services{&clock, &defaults, &knownPrinters, &dialogs});
    manager = std::make_unique<LibraryManager>();
    manager->setState(state.get());
  }

  QString input(const QString& relative) const { return folder.filePath("input/" + relative); }

  // The library file in use from now on: the automatic one, or, for `own`, the user's own that
  // the library is first saved to.
  QString libraryFileInUse(bool own) {
    if (!own) return LibraryManager::autoLibraryURL();
    const QString mine = input("Mine.glimlib");
    dialogs.saveAnswers.push_back(mine);
    finish(manager->saveLibrary(std::nullopt));
    EXPECT_EQ(manager->externalLibraryURL(), mine);
    // The switch from the automatic file is made on the library file's thread.
    manager->libraryFile().waitForWrites();
    return mine;
  }

  std::vector<std::string> groupNames() const {
    std::vector<std::string> names;
    for (const auto& group : state->library()) names.push_back(group.name);
    return names;
  }
  std::vector<std::string> stickerNames(std::size_t group) const {
    std::vector<std::string> names;
    for (const auto& sticker : state->library().at(group).stickers) names.push_back(sticker.name);
    return names;
  }
  const Sticker& stickerNamed(const std::string& name) const {
    const auto found = state->library().findSticker(
        [&name](const Sticker& sticker) { return sticker.name == name; });
    if (!found) throw std::logic_error("no sticker " + name);
    return state->library().stickerAt(*found);
  }
};

}  // namespace glimra::testing
