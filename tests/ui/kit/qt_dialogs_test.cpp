#include "ui/kit/qt_dialogs.h"

#include "platform/dialog_wait.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "support/event_wait.h"
#include "ui/kit/menu_text.h"

namespace glimra {
namespace {

// Escape, or closing the box, answers an alert with its last button, the one that backs out;
// a box that Escape did not end is ended with its first button, so the test always goes on.
TEST(QtDialogsAlert, EscapeAnswersWithTheLastButton) {
  const struct {
    QStringList buttons;
    bool closeInstead;
  } cases[] = {
      {{"Save", "Don't Save", "Cancel"}, false},
      {{"Try Again", "Quit Anyway", "Cancel"}, false},
      {{"Save", "Don't Save", "Cancel"}, true},
      {{"OK"}, false},
  };
  QtDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons.join(", ").toStdString() + (c.closeInstead ? ", closed" : ""));
    bool escapeEndedIt = true;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      if (c.closeInstead) {
        box->close();
      } else {
        QTest::keyClick(box, Qt::Key_Escape);
      }
      QCoreApplication::processEvents();
      if (box->isVisible()) {
        escapeEndedIt = false;
        box->buttons().front()->click();
      }
    });
    Alert alert;
    alert.message = QStringLiteral("Save changes to \u201cTrip\u201d?");
    alert.buttons = c.buttons;
    const AlertAnswer answer = dialogs.runAlert(alert);
    EXPECT_TRUE(escapeEndedIt);
    EXPECT_EQ(answer.button, c.buttons.size() - 1);
  }
}

// A wait shows what is under way as it changes and ends by itself once it is done; Escape gives
// the window back without waiting.
TEST(QtDialogsWait, EndsWhenDoneOrOnEscape) {
  struct CountDown final : DialogWait {
    int left = 2;
    QString message() const override { return QStringLiteral("Waiting"); }
    QString informativeText() const override { return QStringLiteral("%1 left").arg(left); }
    bool isDone() const override { return left == 0; }
    void step() {
      --left;
      emit changed();
    }
  };
  QtDialogs dialogs;
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "done");
    CountDown wait;
    QStringList shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      shown.append(box->informativeText());
      if (escape) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      wait.step();
      shown.append(box->informativeText());
      wait.step();
    });
    EXPECT_EQ(dialogs.waitFor(wait), !escape);
    EXPECT_EQ(shown, escape ? QStringList{"2 left"} : (QStringList{"2 left", "1 left"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// An alert comes up over the window the user works in when it is the main window's own (the
// settings window), which takes the keys back when it closes; over any other window in front,
// it comes up over the main window.
TEST(QtDialogsAlert, OpensOverTheMainWindowsOwnWindowInFront) {
  QWidget main;
  auto* settings = new QWidget(&main, Qt::Dialog);
  QWidget stranger;
  QtDialogs dialogs(&main);
  const struct {
    const char* what;
    QWidget* front;
    QWidget* owner;
  } cases[] = {
      {"main", &main, &main}, {"settings", settings, settings}, {"other", &stranger, &main}};
  main.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.front->show();
    QApplication::setActiveWindow(c.front);
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.front));
    const QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      owner = box->parentWidget();
      box->buttons().front()->click();
    });
    Alert alert;
    alert.message = QStringLiteral("High knife pressure can damage your printer");
    alert.buttons = {QStringLiteral("OK")};
    dialogs.runAlert(alert);
    EXPECT_EQ(owner, c.owner);
  }
}

// Return and Escape answer with the first and the last button; every button, the ones between
// them too, has an Alt key of its own, each title still shown as written.
TEST(QtDialogsAlert, EveryButtonHasAnAltKey) {
  const struct {
    QStringList buttons;
    QStringList shown;  // as the buttons carry them
    Qt::Key key;
    int answer;
  } cases[] = {
      {{"Save", "Don't Save", "Cancel"}, {"&Save", "&Don't Save", "&Cancel"}, Qt::Key_D, 1},
      {{"Try Again", "Quit Anyway", "Cancel"},
       {"&Try Again", "&Quit Anyway", "&Cancel"},
       Qt::Key_Q,
       1},
      {{"Save", "Save All", "Keep & Quit"}, {"&Save", "Save &All", "&Keep && Quit"}, Qt::Key_A, 1},
  };
  QtDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons.join(", ").toStdString());
    EXPECT_EQ(withAltKeys(c.buttons), c.shown);
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      // A button's Alt key reaches it in the active window, as the keys go.
      QApplication::setActiveWindow(box);
      QTest::keyClick(box, c.key, Qt::AltModifier);
      // The button shows itself pressed for a moment first.
      if (!QTest::qWaitFor([box] { return !box->isVisible(); }, testing::kEventWaitCapMs)) {
        ADD_FAILURE() << "Alt did not answer";
        box->buttons().front()->click();
      }
    });
    Alert alert;
    alert.message = QStringLiteral("Save changes?");
    alert.buttons = c.buttons;
    EXPECT_EQ(dialogs.runAlert(alert).button, c.answer);
  }
}

// A name with no space in it, as long as a file name may be, wraps inside the alert's width
// wherever it names it, rather than run past the alert's edge and be cut off.
TEST(QtDialogsAlert, ALongFileNameWrapsInsideTheAlert) {
  const QString name = QString(120, QChar(0xE9)) + QStringLiteral(".glimra");
  Alert named;
  named.message = QStringLiteral("Save changes to \u201C%1\u201D?").arg(name);
  Alert explained;
  explained.message = QStringLiteral("The layout could not be saved.");
  explained.informativeText = QStringLiteral("\u201C%1\u201D is read-only.").arg(name);
  QtDialogs dialogs;
  for (const Alert& alert : {named, explained}) {
    SCOPED_TRACE(alert.message.left(20).toStdString());
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      QCoreApplication::processEvents();
      EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
      QStringList shown;
      for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        // Narrower than its longest unbroken piece, a label cuts that piece off.
        EXPECT_LE(label->minimumSizeHint().width(), label->width())
            << label->objectName().toStdString();
        EXPECT_LE(label->geometry().right(), box->contentsRect().right());
        shown << label->text().remove(QChar(0x200B));
      }
      EXPECT_TRUE(shown.contains(alert.message));
      if (!alert.informativeText.isEmpty()) EXPECT_TRUE(shown.contains(alert.informativeText));
      box->buttons().front()->click();
    });
    dialogs.runAlert(alert);
  }
}

// Load Library…'s panel.
OpenPanel loadLibraryPanel() {
  OpenPanel panel;
  panel.title = QStringLiteral("Load Sticker Library");
  panel.allowedSuffixes = {QStringLiteral("glimlib")};
  return panel;
}

// Answers the file dialog the next modal call shows, once it is up, as `answer` says.
void answerFileDialog(std::function<void(QFileDialog&)> answer) {
  QTimer::singleShot(0, [answer = std::move(answer)] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no file dialog";
      if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
      return;
    }
    answer(*dialog);
  });
}

// An open panel of the window is hidden, not destroyed, when the user has chosen: a file dialog
// destroyed saves and syncs its settings file on the main thread as the chosen work begins.
// The same panel shown again is that dialog, and gives what is chosen in it then.
TEST(QtDialogsOpenPanel, AWindowsPanelIsKeptForItsNextUse) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QStringList files{folder.filePath("one.glimlib"), folder.filePath("two.glimlib")};
  for (const QString& path : files) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QWidget window;
  QtDialogs dialogs(&window);
  OpenPanel panel = loadLibraryPanel();
  panel.directory = folder.path();
  std::vector<QPointer<QFileDialog>> shown;
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    answerFileDialog([&shown, path](QFileDialog& dialog) {
      shown.emplace_back(&dialog);
      // Typed into its name box, as the user does.
      auto* name = dialog.findChild<QLineEdit*>();
      if (name != nullptr) name->setText(path);
      static_cast<QDialog&>(dialog).accept();  // as its Open button does
      if (dialog.isVisible()) {
        ADD_FAILURE() << "not accepted";
        dialog.reject();
      }
    });
    EXPECT_EQ(dialogs.chooseFilesToOpen(panel).join(", ").toStdString(), path.toStdString());
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0]) << "kept after its first use";
  EXPECT_EQ(shown[0], shown[1]);
}

// A panel without a folder of its own opens in the folder where the user last left any panel,
// also when it is a kept one that was itself left elsewhere.
TEST(QtDialogsOpenPanel, APanelOpensInTheFolderLastUsed) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QDir(root.path()).mkpath("trips");
  QDir(root.path()).mkpath("libraries");
  const QString trips = QDir(root.filePath("trips")).canonicalPath();
  const QString libraries = QDir(root.filePath("libraries")).canonicalPath();
  QWidget window;
  QtDialogs dialogs(&window);
  OpenPanel load = loadLibraryPanel();
  OpenPanel open;
  open.title = QStringLiteral("Open Layout");
  open.allowedSuffixes = {QStringLiteral("glimra")};
  // Shows the panel, notes the folder it opened in, goes to `folder` and cancels.
  const auto use = [&](const OpenPanel& panel, const QString& folder) {
    QString openedIn;
    answerFileDialog([&](QFileDialog& dialog) {
      openedIn = QDir(dialog.directory()).canonicalPath();
      dialog.setDirectory(folder);
      dialog.reject();
    });
    EXPECT_TRUE(dialogs.chooseFilesToOpen(panel).isEmpty());
    QCoreApplication::processEvents();
    return openedIn;
  };
  use(load, trips);
  EXPECT_EQ(use(open, libraries), trips);
  EXPECT_EQ(use(load, libraries), libraries) << "not where it was itself left";
  load.directory = trips;
  EXPECT_EQ(use(load, trips), trips) << "a panel's own folder comes first";
}

// Types `path` in the dialog's name box and presses Return there, as the user does.
void typeWithReturn(QFileDialog& dialog, const QString& path) {
  auto* name = dialog.findChild<QLineEdit*>();
  ASSERT_NE(name, nullptr);
  name->setText(path);
  QTest::keyClick(name, Qt::Key_Return);
  if (dialog.isVisible()) {
    ADD_FAILURE() << "Return did not choose " << path.toStdString();
    dialog.reject();
  }
}

// A file chosen by its full path, typed in the name box and taken with Return, leaves the user in
// its folder, as walking there in the panel does: the next panel opens there. So does a file
// saved under a typed path.
TEST(QtDialogsOpenPanel, APanelOpensWhereTheFileChosenByItsTypedPathLies) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  for (const char* folder : {"trips", "backups", "elsewhere"}) QDir(root.path()).mkpath(folder);
  const QString trips = QDir(root.filePath("trips")).canonicalPath();
  const QString backups = QDir(root.filePath("backups")).canonicalPath();
  const QString library = trips + QStringLiteral("/x.glimlib");
  {
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QWidget window;
  QtDialogs dialogs(&window);
  OpenPanel load = loadLibraryPanel();
  // Shows the open panel, notes the folder it opened in, and types `path` with Return (or
  // cancels without one).
  const auto open = [&](const QString& path) {
    QString openedIn;
    answerFileDialog([&](QFileDialog& dialog) {
      openedIn = QDir(dialog.directory()).canonicalPath();
      if (path.isEmpty()) {
        dialog.reject();
        return;
      }
      typeWithReturn(dialog, path);
    });
    const QStringList chosen = dialogs.chooseFilesToOpen(load);
    QCoreApplication::processEvents();
    return std::pair(openedIn, chosen);
  };

  load.directory = root.filePath("elsewhere");
  EXPECT_EQ(open(library).second.join(", ").toStdString(), library.toStdString());
  load.directory.clear();
  EXPECT_EQ(open({}).first.toStdString(), trips.toStdString())
      << "the folder of the library loaded";

  answerFileDialog([&](QFileDialog& dialog) {
    typeWithReturn(dialog, backups + QStringLiteral("/mine.glimlib"));
  });
  SavePanel save;
  save.title = QStringLiteral("Save Sticker Library");
  save.allowedSuffixes = {QStringLiteral("glimlib")};
  save.directory = trips;
  EXPECT_EQ(dialogs.chooseSaveLocation(save).value_or(QString()).toStdString(),
            (backups + QStringLiteral("/mine.glimlib")).toStdString());
  QCoreApplication::processEvents();
  EXPECT_EQ(open({}).first.toStdString(), backups.toStdString())
      << "the folder of the library saved";
}

// A save panel of the window is kept as an open panel is (a file dialog destroyed syncs its
// settings file on the main thread just as the save begins), and shown again it suggests the
// name it is asked to, in the folder it is asked to, not what was typed the last time.
TEST(QtDialogsSavePanel, AWindowsSavePanelIsKeptAndSuggestsItsNameAnew) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  for (const char* folder : {"trips", "backups"}) QDir(root.path()).mkpath(folder);
  const QString trips = QDir(root.filePath("trips")).canonicalPath();
  const QString backups = QDir(root.filePath("backups")).canonicalPath();
  QWidget window;
  QtDialogs dialogs(&window);
  SavePanel save;
  save.title = QStringLiteral("Save Layout");
  save.allowedSuffixes = {QStringLiteral("glimra")};
  struct Use {
    QString folder;
    QString suggested;
    QString typed;  // empty: the suggestion taken with Return
    QString chosen;
  };
  const std::vector<Use> uses{
      {trips, "Trip", backups + "/Trip backup.glimra", backups + "/Trip backup.glimra"},
      {trips, "Road", {}, trips + "/Road.glimra"},
  };
  std::vector<QPointer<QFileDialog>> shown;
  for (const Use& use : uses) {
    SCOPED_TRACE(use.suggested.toStdString());
    save.directory = use.folder;
    save.suggestedName = use.suggested;
    QString offered;
    answerFileDialog([&](QFileDialog& dialog) {
      shown.emplace_back(&dialog);
      auto* name = dialog.findChild<QLineEdit*>();
      ASSERT_NE(name, nullptr);
      offered = name->text();
      typeWithReturn(dialog, use.typed.isEmpty() ? name->text() : use.typed);
    });
    EXPECT_EQ(dialogs.chooseSaveLocation(save).value_or(QString()).toStdString(),
              use.chosen.toStdString());
    EXPECT_EQ(offered.toStdString(), use.suggested.toStdString());
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0]) << "kept after its first use";
  EXPECT_EQ(shown[0], shown[1]);
}

// A save panel without a folder of its own, as the exports' are, opens where the user last left
// a panel: the second export goes where the first went, not to the home folder.
TEST(QtDialogsSavePanel, AnExportOpensWhereTheLastExportWent) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  for (const char* folder : {"exports", "walked"}) QDir(root.path()).mkpath(folder);
  const QString exports = QDir(root.filePath("exports")).canonicalPath();
  const QString walked = QDir(root.filePath("walked")).canonicalPath();
  QWidget window;
  QtDialogs dialogs(&window);
  SavePanel png;
  png.title = QStringLiteral("Export as PNG");
  png.suggestedName = QStringLiteral("Untitled - Sheet");
  png.allowedSuffixes = {QStringLiteral("png")};
  SavePanel pdf = png;
  pdf.title = QStringLiteral("Export as PDF");
  pdf.allowedSuffixes = {QStringLiteral("pdf")};
  // Shows the panel, notes the folder it opened in and answers it as `answer` does.
  const auto use = [&](const SavePanel& panel, std::function<void(QFileDialog&)> answer) {
    QString openedIn;
    answerFileDialog([&](QFileDialog& dialog) {
      openedIn = QDir(dialog.directory()).canonicalPath();
      answer(dialog);
    });
    dialogs.chooseSaveLocation(panel);
    QCoreApplication::processEvents();
    return openedIn;
  };

  use(png, [&](QFileDialog& dialog) { typeWithReturn(dialog, exports + "/Trip - Sheet.png"); });
  EXPECT_EQ(use(pdf, [&](QFileDialog& dialog) { dialog.reject(); }).toStdString(),
            exports.toStdString());
  // Walked to in the panel and cancelled there: the user left it there too.
  use(png, [&](QFileDialog& dialog) {
    dialog.setDirectory(walked);
    dialog.reject();
  });
  EXPECT_EQ(use(png, [&](QFileDialog& dialog) { dialog.reject(); }).toStdString(),
            walked.toStdString());
  pdf.directory = exports;
  EXPECT_EQ(use(pdf, [&](QFileDialog& dialog) { dialog.reject(); }).toStdString(),
            exports.toStdString())
      << "a panel's own folder comes first";
}

}  // namespace
}  // namespace glimra
