#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "app/app_delegate.h"
#include "library/library_manager_fixture.h"
#include "model/glim_package.h"
#include "platform/undo_manager.h"
#include "support/event_wait.h"

namespace glimra::testing {

// A delegate wired as the start-up task leaves it, over a state and library with scripted
// dialogs, and real files to hand it: layouts and a library package.
struct DelegateFixture : LibraryFixture {
  QWidget window;
  UndoManager undo;
  AppDelegate delegate{dialogs};

  static constexpr int save = 0;
  static constexpr int dontSave = 1;
  static constexpr int cancel = 2;

  DelegateFixture() {
    state->sheetPreviewRenderer = [](const AppState&, int) {
      return [] { return std::optional<QByteArray>(QByteArray("preview")); };
    };
    delegate.setMainWindow(&window, &undo);
  }

  // As the start-up task does it: state, library, then the finished library load.
  void launch(bool loaded = true) {
    delegate.appState = state.get();
    delegate.libraryManager = manager.get();
    delegate.launchLibraryLoaded = loaded;
  }

  // A layout with no placements saved under `name`.
  QString layout(const QString& name) {
    const QString path = input(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    AppState other(AppState::Services{&clock, &defaults, &knownPrinters, &dialogs});
    other.sheetPreviewRenderer = state->sheetPreviewRenderer;
    EXPECT_TRUE(other.writeDocument(path));
    return path;
  }

  // A library package of one group "Shapes" with one sticker; the library itself stays
  // empty.
  QString libraryPackage() {
    writeBytes(input("Shapes/square.svg"), squareSVG());
    finish(manager->importFolder(input("Shapes"), *state));
    const QString path = input("Shapes.glimlib");
    GlimLibraryPackage::build(state->library().groups()).write(path);
    finish(manager->clearLibraryAndStorage());
    return path;
  }

  // One placed sticker, with its step on the undo stack, in a document marked modified.
  void placeOneSticker() {
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    state->addSticker(stickerNamed("cat").id, Point{50, 50}, Size{20, 15}, &undo);
    ASSERT_TRUE(state->documentModified());
    ASSERT_TRUE(undo.canUndo());
  }

  // Lets the library's package import and a document's open run to their ends.
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer waited;
    waited.start();
    // Documents and library packages are read on workers.
    while ((state->isOpeningDocument() || manager->isScanning()) &&
           waited.elapsed() < kEventWaitCap.count()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  }
};

}  // namespace glimra::testing
