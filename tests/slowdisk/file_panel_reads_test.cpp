#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "open_watch.h"
#include "platform/file_io.h"
#include "support/event_wait.h"
#include "ui/kit/qt_dialogs.h"

namespace glimra::testing {
namespace {

// The Open panel shown on a folder of Glimra's files, on a share that stops answering: it lists
// them by their names and their types' names, where the desktop does not know those types, without
// opening one on the window's thread. Shown elsewhere with the folder's path typed, the same.
TEST(FilePanels, ListGlimrasFilesWithoutOpeningThemOnTheWindowsThread) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "the folder's path typed" : "opened in the folder");
    QTemporaryDir share;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(share.isValid() && elsewhere.isValid());
    const struct {
      const char* name;
      const char* type;
    } files[] = {{"Trip.glimra", "Glimra sticker sheet layout"},
                 {"Cats.glim", "Glimra sticker package"}};
    for (const auto& file : files)
      writeFileAtomically(share.filePath(file.name), "{\"version\": 1}");

    auto window = std::make_unique<QWidget>();
    QtDialogs dialogs(window.get());
    OpenPanel open;
    open.title = QStringLiteral("Add Files");
    open.allowedSuffixes = {QStringLiteral("png"), QStringLiteral("glim"),
                            QStringLiteral("glimra")};
    open.allowsMultiple = true;
    open.directory = typed ? elsewhere.path() : share.path();

    const OpenWatch opens(share.path());
    QStringList shownTypes;
    QTimer::singleShot(0, [&] {
      auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(panel);
      auto* listed = panel->findChild<QFileSystemModel*>();
      ASSERT_TRUE(listed);
      if (typed) {
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        QTest::keyClicks(name, share.path() + QLatin1Char('/'));
      }
      // Listed once each has a type to show, which the panel names it by as it lists it.
      const auto typeOf = [&](const char* name) {
        return listed->type(listed->index(share.filePath(name)));
      };
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            for (const auto& file : files) {
              if (typeOf(file.name).isEmpty()) return false;
            }
            return true;
          },
          kEventWaitCapMs));
      for (const auto& file : files) shownTypes.append(typeOf(file.name));
      panel->reject();
    });
    EXPECT_TRUE(dialogs.chooseFilesToOpen(open).isEmpty());
    EXPECT_EQ(opens.onMainThread().join(", ").toStdString(), "") << "opened on the window's thread";
    EXPECT_EQ(shownTypes.join(", ").toStdString(),
              std::string(files[0].type) + ", " + files[1].type);
  }
}

}  // namespace
}  // namespace glimra::testing
