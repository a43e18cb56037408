#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "sync_watch.h"
#include "ui/kit/qt_dialogs.h"
#include "ui/kit/qt_settings_place.h"

namespace glimra::testing {
namespace {

// Closes the file panel the next modal call shows, once it is up, as its Cancel button does.
void cancelThePanel() {
  QTimer::singleShot(0, [] {
    if (QWidget* panel = QApplication::activeModalWidget()) panel->close();
  });
}

// Qt's file panel writes its settings, synced, on the main thread as it goes, and the window's
// kept panels all go with it at the quit. Without a runtime folder in memory to put them in,
// they go without writing any: the window is never held by the disk as the user quits.
TEST(KeptPanels, GoWithTheWindowWithoutASyncOnItsThread) {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  qunsetenv("XDG_RUNTIME_DIR");
  keepQtSettingsOffTheDisk();
  if (!runtime.isNull()) qputenv("XDG_RUNTIME_DIR", runtime);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto window = std::make_unique<QWidget>();
  QtDialogs dialogs(window.get());
  OpenPanel open;
  open.title = QStringLiteral("Open Layout");
  open.directory = folder.path();
  SavePanel save;
  save.title = QStringLiteral("Save Layout");
  save.directory = folder.path();
  save.suggestedName = QStringLiteral("Untitled.glimra");

  const SyncWatch syncs;
  cancelThePanel();
  EXPECT_TRUE(dialogs.chooseFilesToOpen(open).isEmpty());
  cancelThePanel();
  EXPECT_FALSE(dialogs.chooseSaveLocation(save));
  window.reset();  // the quit
  EXPECT_EQ(syncs.onMainThread(), 0);
}

}  // namespace
}  // namespace glimra::testing
