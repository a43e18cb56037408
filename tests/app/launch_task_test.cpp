#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <string>

#include "app_fixture.h"
#include "library/library_manager.h"
#include "model/session_document.h"
#include "platform/json.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/layout_recovery.h"
#include "support/run_until_ended.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/mainwindow/library_sidebar_header.h"
#include "ui/mainwindow/library_sidebar_view.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/settings/settings_window.h"

namespace glimra::testing {
namespace {

struct LaunchFixture : AppFixture {
  static bool isPickerShown(GlimraApp& app) {
    const auto pickers = app.mainWindow().canvas()->findChildren<DevicePickerView*>();
    return std::any_of(pickers.begin(), pickers.end(),
                       [](const DevicePickerView* picker) { return picker->isVisible(); });
  }
  ~LaunchFixture() override {
    for (const char* key : {"defaultCutMarginMM", "settingsInitialTab"}) {
      UserDefaults::standard().remove(key);
    }
  }
};

TEST_F(LaunchFixture, DefaultsAreRegisteredWithoutOverridingTheUsers) {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setNumber("defaultCutMarginMM", 2.5);
  defaults.setText("settingsInitialTab", "about");
  const auto app = makeApp();
  EXPECT_EQ(defaults.number("defaultCutMarginMM"), 2.5);
  EXPECT_EQ(defaults.boolean("autoRemoveFinishedPrintJobs"), false);
  EXPECT_EQ(defaults.boolean("defaultCropRasterToCutLine"), true);
  EXPECT_EQ(defaults.boolean("printOverlayLogVisible"), false);
  EXPECT_TRUE(defaults.text("customMediaTypes"));
  EXPECT_EQ(defaults.text("settingsInitialTab"), "general") << "written at every launch";
  defaults.remove("defaultCutMarginMM");
  EXPECT_EQ(defaults.number("defaultCutMarginMM"), 1.5);
}

TEST_F(LaunchFixture, StartUpWiresEverythingOnceAndTheEmptyDocumentStartsClean) {
  const auto app = makeApp();
  app->state().setDocumentModified(true);
  app->show();
  waitForLibrary(*app);
  EXPECT_EQ(app->library().state(), &app->state());
  EXPECT_FALSE(app->state().documentModified()) << "quitting at once asks nothing";
  EXPECT_TRUE(app->state().sheetPreviewRenderer);
  EXPECT_TRUE(app->state().templatePlaceholderRenderer);
  EXPECT_TRUE(app->state().printQueue().onStartJob);
  EXPECT_EQ(ble->starts, 1);

  // Shown again: the bridge and handlers again, but no second load or monitoring.
  app->state().setDocumentModified(true);
  app->mainWindow().hide();
  app->mainWindow().show();
  EXPECT_TRUE(app->state().documentModified()) << "the load, and its clean start, ran once";
  EXPECT_EQ(ble->starts, 1);
  // The printer scans the showings started run out before the application goes.
  app->mainWindow().hide();
  for (int scan = 0; scan < 3; ++scan) clock.advance(PrintController::kManualScanDuration);
}

// The library loads once the window has appeared: until it has, the sidebar shows it on its
// way, not the invitation of an empty library, which shows once an empty one has loaded.
TEST_F(LaunchFixture, TheSidebarShowsTheLibraryLoadingFromTheFirstFrame) {
  const auto app = makeApp();
  const LibrarySidebarView& sidebar = *app->mainWindow().librarySidebar();
  EXPECT_TRUE(app->library().isScanning());
  app->show();
  EXPECT_FALSE(sidebar.showsEmptyState()) << "shown before the load has begun";
  EXPECT_TRUE(sidebar.header()->busyIndicator()->isVisibleTo(&app->mainWindow()));
  waitForLibrary(*app);
  // The sidebar takes the end of the load up on a later turn of the event loop, after however
  // many turns the load's last steps took.
  EXPECT_TRUE(QTest::qWaitFor([&sidebar] { return sidebar.showsEmptyState(); }, kEventWaitCapMs));
  EXPECT_FALSE(app->library().isScanning());
}

TEST_F(LaunchFixture, AFileOpenedAtLaunchWaitsForTheLibrary) {
  const auto app = makeApp();
  QTemporaryDir folder;
  const QString document = folder.filePath("Party.glimra");
  app->state().sheetPreviewRenderer = [](const AppState&, int) {
    return [] { return std::optional<QByteArray>(QByteArray("preview")); };
  };
  ASSERT_TRUE(app->state().writeDocument(document));
  app->state().resetToNewDocument(nullptr);

  bool loadedWhenOpened = false;
  bool readInTheBackground = false;
  QObject::connect(&app->state(), &AppState::isDocumentBusyChanged, [&] {
    if (app->state().isOpeningDocument()) {
      readInTheBackground = !app->mainWindow().centralWidget()->isEnabled();
    }
  });
  QObject::connect(&app->state(), &AppState::documentURLChanged, [&app, &loadedWhenOpened] {
    loadedWhenOpened = app->delegate().launchLibraryLoaded;
  });
  app->openFiles({document});  // brings the window up, which starts the start-up task
  waitForLibrary(*app);
  EXPECT_EQ(app->state().documentURL(), document);
  EXPECT_TRUE(loadedWhenOpened);
  EXPECT_TRUE(readInTheBackground) << "read on a worker, the window taking no edits meanwhile";
  EXPECT_TRUE(app->mainWindow().centralWidget()->isEnabled());
  EXPECT_TRUE(app->delegate().pendingOpenURLs.isEmpty());
}

// An alert of the launch asks first: the printer picker, which asks for a printer too, comes up
// once the alert has been answered, not beneath it.
TEST_F(LaunchFixture, TheLaunchsAlertComesBeforeThePrinterPicker) {
  json::Value note = json::Value::object();
  note["title"] = "Trip";
  note["failure"] = "The disk was full.";
  UserDefaults::standard().setValue("recoveredLayout", std::move(note));
  const auto app = makeApp();
  const auto pickerShown = [&app] { return isPickerShown(*app); };
  std::optional<bool> shownUnderTheAlert;
  dialogs.alertAnswers = {{}};
  dialogs.duringAlert = {QStringLiteral("Glimra was ended before"),
                         [&] { shownUnderTheAlert = pickerShown(); }};
  app->show();
  EXPECT_FALSE(pickerShown()) << "up before the alert";
  waitForLibrary(*app);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(shownUnderTheAlert, false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(pickerShown()) << "the alert answered, no printer connected";
}

// Started with a file after the last run kept a layout: the reopen alert asks first, then the
// file's "Save changes?" about the reopened layout, and only then the printer picker.
TEST_F(LaunchFixture, ThePrinterPickerWaitsForEveryQuestionOfTheStart) {
  QTemporaryDir folder;
  SessionDocument document;
  document.documentID = Uuid::random();
  document.settings = SheetSettings::makeForNewDocument();
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = Uuid::random();
  placement.size = {60, 60};
  document.placements.push_back(placement);
  const QString kept = folder.filePath("Trip (kept).glimra");
  const QString harbour = folder.filePath("Harbour.glimra");
  document.write(kept);
  document.write(harbour);
  json::Value note = json::Value::object();
  note["title"] = "Trip";
  note["path"] = kept.toStdString();
  UserDefaults::standard().setValue("recoveredLayout", std::move(note));
  const auto app = makeApp();
  const auto pickerShown = [&app] { return isPickerShown(*app); };
  std::vector<bool> shownUnderAlerts;
  dialogs.alertAnswers = {{}, {2}};  // OK to the reopen alert, Cancel to "Save changes?"
  // Under the reopen alert, and then under the question it leads to.
  const auto underTheQuestion = [&] { shownUnderAlerts.push_back(pickerShown()); };
  dialogs.duringAlert = {
      QStringLiteral("Glimra was ended before"), [&] {
        underTheQuestion();
        dialogs.duringAlert = {QStringLiteral("Save changes to"), underTheQuestion};
      }};
  app->openFiles({harbour});
  app->show();
  waitForLibrary(*app);
  dialogs.duringAlert = {};
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_TRUE(dialogs.alerts[1].message.startsWith("Save changes to"));
  EXPECT_EQ(shownUnderAlerts, (std::vector<bool>{false, false}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(pickerShown()) << "every question answered, no printer connected";
}

// The times a file is put in place under its name, as an atomic write does, counted by the
// kernel's notes on its folder.
class FileReplacements {
 public:
  explicit FileReplacements(const QString& path)
      : name_(QFileInfo(path).fileName().toStdString()),
        fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()),
                                  IN_MOVED_TO | IN_CLOSE_WRITE),
              0);
  }
  ~FileReplacements() { ::close(fd_); }
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  // Those since the last call.
  int count() {
    int replaced = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t read = 0; (read = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + read;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && name_ == event->name) ++replaced;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return replaced;
  }

 private:
  std::string name_;
  int fd_;
};

// Each write of the settings file waits for the disk, which a slow one makes seconds: a start
// writes it once at most, the first (whose settings are all new), and none after it.
TEST_F(LaunchFixture, AStartWritesTheSettingsFileOnceAtMost) {
  UserDefaults& defaults = UserDefaults::standard();
  for (const char* key : {"settingsInitialTab", "trustedOnlyMode"}) defaults.remove(key);
  defaults.setText("announcementFeedBaseURL", "http://127.0.0.1:9");  // as makeApp sets it
  defaults.waitForWrites();
  FileReplacements written(defaults.filePath());
  for (const int start : {0, 1}) {
    auto app = makeApp();
    app->show();
    waitForLibrary(*app);
    QCoreApplication::processEvents();
    defaults.waitForWrites();
    EXPECT_EQ(written.count(), 1 - start) << "start " << start;
    EXPECT_EQ(defaults.text("settingsInitialTab"), "general");
    EXPECT_EQ(defaults.boolean("trustedOnlyMode"), true);
  }
}

// The desktop ended the last run with a layout changed, which this start reopens from the file
// it was kept in. A layout handed to the start (opened from the file manager, named on the
// command line) meets it as a file handed to a running Glimra meets the open document: "Save
// changes?" first. Cancel leaves the reopened layout as it stands, its kept file with it; Don't
// Save gives it up for the file.
TEST_F(LaunchFixture, ALayoutHandedToTheStartAsksBeforeReplacingTheLayoutTheLastRunKept) {
  constexpr int kDontSave = 1;
  constexpr int kCancel = 2;
  struct Case {
    const char* name;
    bool titled;  // the kept layout has a file of its own
    int answer;
  };
  for (const Case& c :
       {Case{"Road, Cancel", true, kCancel}, Case{"Road, Don't Save", true, kDontSave},
        Case{"untitled, Cancel", false, kCancel}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString handed = folder.filePath("U.glimra");
    const QString road = folder.filePath("Road.glimra");
    std::vector<Placement> kept;
    {
      const auto app = makeApp();
      showWithOnePlacement(*app);
      AppState& state = app->state();
      ASSERT_TRUE(state.writeDocument(handed));
      if (c.titled) {
        ASSERT_TRUE(state.writeDocument(road));
        SheetSettings settings = state.sheetSettings();
        settings.sheetCopies += 1;
        state.setSheetSettings(settings);
      } else {
        const std::vector<Placement> placements = state.placements();
        state.resetToNewDocument(nullptr);
        state.setPlacements(placements);
      }
      ASSERT_TRUE(state.documentModified());
      kept = state.placements();
      // Ended as the desktop ends it, from the running event loop, which the ending ends.
      QTimer::singleShot(0, &app->delegate(), &AppDelegate::endWithoutQuestions);
      ASSERT_EQ(runUntilEnded(), 0) << "the application did not end";
    }
    ASSERT_EQ(QDir(LayoutRecovery::folder()).entryList(QDir::Files).size(), 1);

    const auto app = makeApp();
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{0}, {c.answer}};  // the reopened layout told, then the question
    app->openFiles({handed});
    waitForLibrary(*app);
    const AppState& state = app->state();
    const QString title = c.titled ? QStringLiteral("Road") : QStringLiteral("Untitled");
    ASSERT_EQ(dialogs.alerts.size(), 2u) << "no question before the kept layout was replaced";
    EXPECT_EQ(dialogs.alerts[0].message,
              QStringLiteral("Glimra was ended before \u201C%1\u201D was saved.").arg(title));
    EXPECT_EQ(dialogs.alerts[1].message,
              QStringLiteral("Save changes to \u201C%1\u201D?").arg(title));
    const bool replaced = c.answer == kDontSave;
    EXPECT_EQ(state.documentURL(), replaced   ? std::optional(handed)
                                   : c.titled ? std::optional(road)
                                              : std::nullopt);
    EXPECT_EQ(state.documentModified(), !replaced);
    if (!replaced) EXPECT_EQ(state.placements(), kept);
    EXPECT_EQ(QDir(LayoutRecovery::folder()).entryList(QDir::Files).size(), replaced ? 0 : 1)
        << "the kept file goes only with the layout it keeps";
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// The settings window is transient for the main window, and of a kind whose transience the
// window system keeps (on X11 a plain window's is dropped): it stays above the main window.
TEST_F(LaunchFixture, SettingsWindowStaysAboveTheMainWindowAndNeverKeepsTheApplicationAlive) {
  const auto app = makeApp();
  app->show();
  app->showSettings();
  const QWindow* settings = app->settingsWindow().windowHandle();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->transientParent(), app->mainWindow().windowHandle());
  EXPECT_EQ(settings->type(), Qt::Dialog);
  EXPECT_FALSE(app->settingsWindow().testAttribute(Qt::WA_QuitOnClose));
  EXPECT_TRUE(AppDelegate::isSettingsWindow(app->settingsWindow(), &app->mainWindow()));
  EXPECT_TRUE(app->mainWindow().close());
  EXPECT_FALSE(app->settingsWindow().isVisible()) << "closed with the main window";
}

}  // namespace
}  // namespace glimra::testing
