#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <optional>

#include "app_fixture.h"
#include "library/library_manager.h"
#include "model/session_document.h"
#include "platform/app_pools.h"
#include "state/held_layout_writer.h"
#include "state/recent_documents.h"
#include "support/file_size_limit.h"
#include "support/held_reads.h"
#include "support/held_workers.h"
#include "support/run_until_ended.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/sheet_drop.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/settings/settings_window.h"

namespace glimra::testing {
namespace {

constexpr int kSave = 0;
constexpr int kDontSave = 1;

// The commands that ask "Save changes?" before they replace the document or end.
struct AskingCommand {
  const char* name;
  Qt::Key key;
};
const AskingCommand kAskingCommands[] = {
    {"New", Qt::Key_N}, {"Open...", Qt::Key_O}, {"Quit", Qt::Key_Q}};
constexpr int kCancel = 2;

// The waits and the question about Trip that the tests act at.
const QString kTripBeingSaved = QString::fromUtf8("\u201CTrip\u201D is being saved.");
const QString kTripSavedOnceDone =
    QString::fromUtf8("\u201CTrip\u201D is saved once the changes under way are done.");
const QString kSaveTrip = QString::fromUtf8("Save changes to \u201cTrip\u201d?");

// The application's window over a layout saved as "Trip" and changed since: one placement,
// selected, the keyboard on the sheet. Its writes can be held, as a layout of photos whose
// write takes seconds holds them.
struct SavingWindow : AppFixture {
  QTemporaryDir folder;
  const QString trip = folder.filePath("Trip.glimra");
  std::unique_ptr<GlimraApp> app = makeApp();
  AppState& state = app->state();
  MainWindowView& window = app->mainWindow();
  std::optional<HeldLayoutWriter> held;

  void SetUp() override {
    showWithOnePlacement(*app);
    ASSERT_TRUE(state.writeDocument(trip));
    changeTrip();
  }

  // Trip as it was saved, its placement selected and the keyboard on the sheet, with a change
  // not saved yet: one more copy of the sheet.
  void changeTrip() {
    // What the window still has to do (a command given before) goes first.
    QCoreApplication::processEvents();
    if (!window.isActiveWindow()) {
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    if (state.documentURL() != trip || state.placements().empty())
      ASSERT_TRUE(state.openDocument(trip, &window.undoManager()));
    state.setSelection({state.placements().at(0).id});
    SheetSettings settings = state.sheetSettings();
    settings.sheetCopies += 1;
    state.setSheetSettings(settings);
    ASSERT_TRUE(state.documentModified());
    window.canvas()->setFocus();
    dialogs.alerts.clear();
  }

  // With automatic saving on, the settings window up and Trip changed, the automatic save
  // writing the change, held.
  void autosaveChangedTrip() {
    // Whatever else the clock holds goes first, and ends: an automatic save of an earlier change
    // that a slow disk still writes would be the one the quit waits for, unheld, and the change
    // made here would be left to ask about.
    clock.advance(std::chrono::minutes(1));
    runUntil([&] { return !state.isAutosaving(); });
    app->showSettings();
    changeTrip();
    held.emplace(state.documentFiles().writer());
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(state.isAutosaving());
  }

  // Runs `act` while the write that `save` starts is held, then lets the write end.
  void duringTheWrite(const std::function<void()>& save, const std::function<void()>& act) {
    held.emplace(state.documentFiles().writer());
    bool acted = false;
    QTimer::singleShot(0, &window, [&] {
      EXPECT_FALSE(takesInput()) << "the window waits for the write";
      act();
      acted = true;
      held->release();
    });
    save();
    EXPECT_TRUE(acted) << "the save waited for its write";
    held.reset();
  }

  // The window's toolbar and panes answer. The menus always do: a command given while the
  // window waits is carried out once it is free.
  bool takesInput() const {
    return window.centralWidget()->isEnabled() && window.toolbar()->isEnabled();
  }

  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(&window, key, modifiers);
  }

  // Photos dragged from the file manager and dropped on the middle of the sheet. Their import
  // starts on the workers at once.
  void dropPhotos(const QStringList& names) {
    QList<QUrl> urls;
    for (const QString& name : names) {
      QImage photo(400, 300, QImage::Format_ARGB32);
      photo.fill(Qt::transparent);
      QPainter painter(&photo);
      painter.setBrush(Qt::darkGreen);
      painter.drawEllipse(50, 50, 300, 200);
      painter.end();
      const QString path = folder.filePath(name + ".png");
      ASSERT_TRUE(photo.save(path));
      urls.append(QUrl::fromLocalFile(path));
    }
    QMimeData dragged;
    dragged.setUrls(urls);
    CanvasWidget& canvas = *window.canvas();
    const QPoint onSheet = canvas.rect().center();
    QDragEnterEvent enter(onSheet, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &enter);
    QDragMoveEvent move(onSheet, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &move);
    QDropEvent drop(onSheet, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &drop);
    ASSERT_TRUE(drop.isAccepted()) << "the sheet refused the drop";
    // Handed to the workers, one a turn; while they are held, none can end.
    for (qsizetype i = 0; i <= names.size(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(canvasDrop().isBusy());
  }

  // The photos' imports wait on the held workers, the import's own: the window goes on painting
  // meanwhile, its painter's work going to Qt's shared pool.
  struct ImportsHeld {
    explicit ImportsHeld(QWidget& /*window*/) {}
    void release() { workers_.release(); }

   private:
    HeldWorkers workers_;
  };

  SheetDrop& canvasDrop() { return *window.canvas()->findChild<SheetDrop*>(); }

  // Runs the events until `done`, for at most the cap of a wait for an event.
  static void runUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kEventWaitCapMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  }
};

// One way a user gives a command to the window: its name in a failure, and the doing.
struct Road {
  const char* name;
  std::function<void(SavingWindow&)> take;
};

// Save As pressed while Ctrl+S writes is carried out once the write has ended: beside it, it
// would name the document "Trip v2" and the save under way would then name it "Trip" again, so
// that the next Ctrl+S wrote over the file Save As was meant to leave alone.
TEST_F(SavingWindow, SaveAsWhileSaveWritesFollowsIt) {
  const QString tripV2 = folder.filePath("Trip v2.glimra");
  dialogs.saveAnswers = {tripV2};
  // Were it taken at once, its panel lets the writes go on, as its own write would wait for them.
  dialogs.duringSavePanel = [this] {
    if (held) held->release();
  };
  duringTheWrite([this] { press(Qt::Key_S); },
                 [this] {
                   press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
                   EXPECT_TRUE(dialogs.savePanels.empty()) << "asked beside the save under way";
                 });
  runUntil([&] { return !dialogs.savePanels.empty() && !state.isDocumentBusy(); });
  dialogs.duringSavePanel = nullptr;
  ASSERT_EQ(dialogs.savePanels.size(), 1u) << "Save As was dropped";
  EXPECT_EQ(state.documentURL(), tripV2);
  EXPECT_EQ(state.documentTitle(), "Trip v2");
  EXPECT_EQ(recentDocuments(UserDefaults::standard()).value(0), tripV2);
  EXPECT_TRUE(QFileInfo::exists(tripV2));
  EXPECT_FALSE(state.documentModified());
  EXPECT_TRUE(takesInput());
  EXPECT_EQ(QApplication::focusWidget(), window.canvas()) << "the keyboard where it was";
}

// New, Open... and Quit ask "Save changes?"; while the Save they were answered with writes, an
// edit would be in no file when the command goes on and replaces the document or ends the
// application. The window takes none.
TEST_F(SavingWindow, NoEditWhileTheSaveACommandAskedForWrites) {
  for (const AskingCommand& c : kAskingCommands) {
    SCOPED_TRACE(c.name);
    changeTrip();
    dialogs.alertAnswers = {{kSave}};
    dialogs.openAnswers = {{}};  // Open's picker is closed without a choice
    const int copies = state.sheetSettings().sheetCopies;
    std::size_t placementsAfterDelete = 0;
    duringTheWrite([&] { press(c.key); },
                   [&] {
                     QTest::keyClick(window.canvas(), Qt::Key_Delete);
                     placementsAfterDelete = state.placements().size();
                   });
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, QString::fromUtf8("Save changes to \u201cTrip\u201d?"));
    EXPECT_EQ(placementsAfterDelete, 1u) << "Delete is not taken while Save writes";
    EXPECT_EQ(SessionDocument::read(trip).settings.sheetCopies, copies) << "the change is saved";
  }
}

// New, Open..., Quit or the close button given while Ctrl+S writes is carried out once the
// write has ended, and asks then what it asks: nothing, as Trip's change is in its file. Beside
// the save, "Save changes?" would ask about the save under way, and Save write the whole layout
// a second time.
TEST_F(SavingWindow, ACommandGivenWhileSaveWritesIsCarriedOutOnceItEnds) {
  struct Case {
    const char* name;
    std::function<void(SavingWindow&)> act;
    std::function<bool(SavingWindow&)> done;
  };
  const std::vector<Case> cases{
      {"Ctrl+N", [](SavingWindow& f) { f.press(Qt::Key_N); },
       [](SavingWindow& f) { return !f.state.documentURL(); }},
      {"Ctrl+O",
       [](SavingWindow& f) {
         f.dialogs.openAnswers = {{}};
         f.press(Qt::Key_O);
       },
       [](SavingWindow& f) { return !f.dialogs.openPanels.empty(); }},
      {"Ctrl+Q",
       [](SavingWindow& f) {
         f.app->showSettings();
         f.press(Qt::Key_Q);
       },
       [](SavingWindow& f) { return !f.app->settingsWindow().isVisible(); }},
      {"the close button", [](SavingWindow& f) { f.window.close(); },
       [](SavingWindow& f) { return !f.window.isVisible(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeTrip();
    dialogs.openPanels.clear();
    dialogs.alertAnswers = {{kCancel}};
    const int copies = state.sheetSettings().sheetCopies;
    duringTheWrite([this] { press(Qt::Key_S); },
                   [&] {
                     c.act(*this);
                     EXPECT_FALSE(c.done(*this)) << "carried out beside the save";
                   });
    runUntil([&] { return c.done(*this); });
    EXPECT_TRUE(c.done(*this)) << "dropped";
    EXPECT_TRUE(dialogs.alerts.empty()) << "asked about a change in the file";
    EXPECT_EQ(SessionDocument::read(trip).settings.sheetCopies, copies);
  }
}

// With automatic saving on, Quit or the close button while the automatic save writes Trip waits
// for the save, saying so, and then asks only about what it left unsaved: nothing, so the quit
// goes on. Cancelled, the wait gives the window back and asks nothing; the save ends as ever.
TEST_F(SavingWindow, TheQuitWaitsForTheAutomaticSaveWriting) {
  UserDefaults::standard().setBool("autoSave", true);
  const auto autoSaveOff = qScopeGuard([] { UserDefaults::standard().remove("autoSave"); });
  const std::vector<Road> roads{
      {"Ctrl+Q", [](SavingWindow& f) { f.press(Qt::Key_Q); }},
      {"the close button", [](SavingWindow& f) { f.window.close(); }},
  };
  for (const bool cancels : {true, false}) {
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(road.name) + (cancels ? ", the wait cancelled" : ""));
      autosaveChangedTrip();
      dialogs.waits.clear();
      if (cancels) dialogs.cancelledWaits = {kTripBeingSaved};
      dialogs.alertAnswers = {{kCancel}};
      dialogs.duringWait = {kTripBeingSaved, [this] { held->release(); }};
      road.take(*this);
      dialogs.duringWait = {};
      dialogs.cancelledWaits.clear();
      held.reset();
      runUntil([&] { return !state.isAutosaving(); });
      EXPECT_EQ(dialogs.waitsSaying(kTripBeingSaved).size(), 1);
      EXPECT_TRUE(dialogs.alerts.empty()) << "asked about what the save wrote";
      EXPECT_FALSE(state.documentModified());
      EXPECT_EQ(SessionDocument::read(trip).settings.sheetCopies,
                state.sheetSettings().sheetCopies);
      EXPECT_EQ(app->settingsWindow().isVisible(), cancels) << "the quit went on";
    }
  }
}

// The quit waits for the automatic save writing Trip (held); when that write fails (the disk
// full), the quit says so and stops there, asking nothing more: the window stays with its
// change, and the quit can be given again.
TEST_F(SavingWindow, AnAutomaticSaveTheQuitWaitsForThatFailsStopsTheQuit) {
  UserDefaults::standard().setBool("autoSave", true);
  const auto autoSaveOff = qScopeGuard([] { UserDefaults::standard().remove("autoSave"); });
  autosaveChangedTrip();
  std::optional<FileSizeLimit> full;
  dialogs.waits.clear();
  dialogs.alertAnswers = {{0}, {kCancel}};
  // The disk fills only once the quit waits for Trip's write: the library's save, and any wait
  // of the library's that a slow disk brings up first, are done by then.
  dialogs.duringWait = {kTripBeingSaved, [this, &full] {
                          full.emplace(0);
                          held->release();
                        }};
  press(Qt::Key_Q);
  dialogs.duringWait = {};
  full.reset();
  held.reset();
  ASSERT_EQ(dialogs.waitsSaying(kTripBeingSaved).size(), 1);
  QStringList asked;
  for (const Alert& alert : dialogs.alerts) asked << alert.message + u' ' + alert.informativeText;
  ASSERT_EQ(dialogs.alerts.size(), 1u)
      << "the quit asked on after the failure: " << asked.join(u'|').toStdString();
  EXPECT_EQ(dialogs.alerts[0].message,
            QString::fromUtf8("The document \u201cTrip.glimra\u201d could not be saved."));
  EXPECT_TRUE(app->settingsWindow().isVisible()) << "the quit went on";
  EXPECT_TRUE(state.documentModified());
  EXPECT_TRUE(app->delegate().takesHandedFiles());
}

// A write that fails gives the window back as one that succeeds does, the keyboard where it
// was, before the alert that tells why. A question shown while the window waits (a failed
// automatic save's) is a window of its own that takes its answer.
TEST_F(SavingWindow, AFailedWriteGivesTheWindowBack) {
  const QString taken = folder.filePath("Taken.glimra");
  ASSERT_TRUE(QDir().mkpath(taken));  // a folder where the file should go
  dialogs.saveAnswers = {taken};
  dialogs.alertAnswers = {{0}};
  bool tookInputAtTheAlert = false;
  dialogs.duringAlert = {QStringLiteral("could not be saved"),
                         [&] { tookInputAtTheAlert = takesInput(); }};
  bool questionAnswers = false;
  duringTheWrite([this] { press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
                 [&] {
                   QMessageBox question(QMessageBox::Warning, QString(), "?", QMessageBox::Ok,
                                        &window);
                   questionAnswers = question.isEnabled();
                 });
  EXPECT_TRUE(questionAnswers);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message,
            QString::fromUtf8("The document \u201cTaken.glimra\u201d could not be saved."));
  EXPECT_TRUE(tookInputAtTheAlert);
  EXPECT_TRUE(takesInput());
  EXPECT_EQ(QApplication::focusWidget(), window.canvas());
  EXPECT_EQ(state.documentURL(), trip);
  EXPECT_TRUE(state.documentModified());
}

// Photos dropped on Trip are still being imported when New, Open... or Quit asks "Save
// changes?" and Save is answered. The save waits for them, saying what it waits for, and writes
// Trip once with both before the command goes on, rather than writing the whole layout again
// for each photo that lands meanwhile.
TEST_F(SavingWindow, PhotosOnTheirWayWhenSaveIsAnsweredAreWaitedForAndSavedInOneWrite) {
  for (const AskingCommand& c : kAskingCommands) {
    SCOPED_TRACE(c.name);
    changeTrip();
    std::optional<ImportsHeld> importing(std::in_place, window);
    dropPhotos({"Harbour", "Lighthouse"});
    dialogs.alertAnswers = {{kSave}};
    dialogs.openAnswers = {{trip}};  // Trip again, as the file holds it
    dialogs.waits.clear();
    dialogs.duringWait = {kTripSavedOnceDone, [&] { importing->release(); }};
    const std::size_t placed = state.placements().size() + 2;
    int writes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&state, &AppState::lastSavedChanged, [&] { ++writes; });
    press(c.key);
    QObject::disconnect(counting);
    dialogs.duringWait = {};
    importing.reset();
    waitForLibrary(*app);
    EXPECT_EQ(dialogs.alerts.size(), 1u) << "Save was the answer: nothing is asked again";
    const QStringList waited = dialogs.waitsSaying(kTripSavedOnceDone);
    ASSERT_EQ(waited.size(), 1);
    EXPECT_TRUE(waited[0].startsWith("2 changes still on the way"));
    EXPECT_EQ(writes, 1) << "written once, with both photos";
    EXPECT_EQ(SessionDocument::read(trip).placements.size(), placed);
  }
}

// The same wait cancelled (Escape): Trip is given back unsaved, nothing written, the window
// taking input, and the photos land on it as they come.
TEST_F(SavingWindow, TheSaveWaitCancelledGivesTripBackUnsaved) {
  std::optional<ImportsHeld> importing(std::in_place, window);
  dropPhotos({"Harbour", "Lighthouse"});
  const std::size_t placed = state.placements().size() + 2;
  const QDateTime modified = QFileInfo(trip).lastModified();
  dialogs.alertAnswers = {{kSave}};
  dialogs.cancelledWaits = {kTripSavedOnceDone};
  press(Qt::Key_N);
  EXPECT_EQ(dialogs.waitsSaying(kTripSavedOnceDone).size(), 1);
  EXPECT_EQ(QFileInfo(trip).lastModified(), modified) << "written";
  EXPECT_EQ(state.documentURL(), trip);
  EXPECT_TRUE(state.documentModified());
  EXPECT_TRUE(takesInput()) << "the window given back";
  importing->release();
  runUntil([&] { return !canvasDrop().isBusy(); });
  EXPECT_EQ(state.placements().size(), placed) << "both landed on Trip";
}

// A photo dropped on Trip whose import ends once New or Open... has replaced it is not placed
// on the document open by then, be it Trip opened again (the same document identifier); its
// sticker stays in the library.
TEST_F(SavingWindow, APhotoDroppedOnOneDocumentIsNotPlacedOnTheNext) {
  struct Case {
    const char* name;
    Qt::Key key;
    std::size_t placements;  // those of the document open after the command
  };
  for (const Case& c : {Case{"New", Qt::Key_N, 0}, Case{"Open... Trip again", Qt::Key_O, 1}}) {
    SCOPED_TRACE(c.name);
    changeTrip();
    ImportsHeld importing(window);
    dropPhotos({QStringLiteral("Pier %1").arg(c.placements)});
    // Nothing is written: the workers the write's drawing would need are held.
    dialogs.alertAnswers = {{kDontSave}};
    dialogs.openAnswers = {{trip}};
    press(c.key);
    waitForLibrary(*app);
    ASSERT_EQ(state.placements().size(), c.placements);

    importing.release();
    runUntil([&] { return !canvasDrop().isBusy(); });
    EXPECT_EQ(state.placements().size(), c.placements);
    EXPECT_FALSE(state.documentModified());
    const std::string pier = QStringLiteral("Pier %1").arg(c.placements).toStdString();
    EXPECT_TRUE(state.library().anySticker([&](const Sticker& sticker) {
      return sticker.name == pier;
    })) << "the photo is in the library";
  }
}

// Changes are given up only when another document takes Trip's place. When nothing does (Open's
// panel closed, the file chosen not opened, a layout handed over answered Cancel), Trip stays
// as it stands: a photo whose import ended while the question, the panel or the read was up is
// on the sheet, and the undo history that places it still matches it.
TEST_F(SavingWindow, APhotoThatLandsWhileNothingReplacesTripStaysOnIt) {
  const QString broken = folder.filePath("Broken.glimra");
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
  }
  enum class Lands { atTheQuestion, inThePanel };
  struct Case {
    const char* name;
    int answer;
    Lands lands;
    std::function<void(SavingWindow&)> command;
  };
  const std::vector<Case> cases{
      {"Open..., the panel closed", kDontSave, Lands::inThePanel,
       [](SavingWindow& f) {
         f.dialogs.openAnswers = {{}};
         f.press(Qt::Key_O);
       }},
      {"Open..., a file that cannot be read", kDontSave, Lands::atTheQuestion,
       [&broken](SavingWindow& f) {
         f.dialogs.openAnswers = {{broken}};
         f.press(Qt::Key_O);
       }},
      {"a layout handed over, Cancel", kCancel, Lands::atTheQuestion,
       [&broken](SavingWindow& f) { f.app->openFiles({broken}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeTrip();
    std::optional<ImportsHeld> importing(std::in_place, window);
    dropPhotos({QStringLiteral("Harbour")});
    const std::size_t placed = state.placements().size() + 1;
    bool landed = false;
    const auto land = [&] {
      if (std::exchange(landed, true)) return;
      importing->release();
      runUntil([&] { return !canvasDrop().isBusy(); });
    };
    if (c.lands == Lands::inThePanel) {
      dialogs.duringOpenPanel = land;
    } else {
      dialogs.duringAlert = {kSaveTrip, land};
    }
    dialogs.alertAnswers = {{c.answer}, {0}};  // the question, then the error when one comes
    c.command(*this);
    runUntil([&] { return !state.isOpeningDocument() && !canvasDrop().isBusy(); });
    dialogs.duringAlert = {};
    dialogs.duringOpenPanel = nullptr;
    importing.reset();
    ASSERT_TRUE(landed);
    EXPECT_EQ(state.documentURL(), trip);
    EXPECT_EQ(state.placements().size(), placed) << "the photo that landed is gone";
    EXPECT_TRUE(state.documentModified());
    EXPECT_EQ(window.undoManager().undoActionName(), QStringLiteral("Place Sticker"));
  }
}

// Photos still on their way to a saved Trip are Trip's change: New, Open..., a layout handed
// over and Quit ask "Save changes?" and say so. Save puts them in Trip's file, and in the library
// the quit saves; Don't Save gives them up, the photos joining the library as they land. The
// quit does not wait for work of a layout given up, whose read may never end: once it goes on, a
// photo it gave up stores nothing, and the library file it saves lists what the library holds.
TEST_F(SavingWindow, PhotosOnTheirWayAreTheLayoutsChange) {
  const QString other = folder.filePath("Other.glimra");
  ASSERT_TRUE(QFile::copy(trip, other));
  const std::vector<Road> roads{
      {"New", [](SavingWindow& f) { f.press(Qt::Key_N); }},
      {"Open...",
       [&other](SavingWindow& f) {
         f.dialogs.openAnswers = {{other}};
         f.press(Qt::Key_O);
       }},
      {"a layout handed over", [&other](SavingWindow& f) { f.app->openFiles({other}); }},
      {"Quit", [](SavingWindow& f) { f.press(Qt::Key_Q); }},
  };
  int dropped = 0;
  for (const Road& road : roads) {
    for (const int answer : {kSave, kDontSave}) {
      SCOPED_TRACE(std::string(road.name) + (answer == kSave ? ", Save" : ", Don't Save"));
      changeTrip();
      ASSERT_TRUE(state.writeDocument(trip));
      const std::size_t saved = SessionDocument::read(trip).placements.size();
      const QStringList photos{QStringLiteral("Bay %1").arg(++dropped),
                               QStringLiteral("Bay %1").arg(++dropped)};
      std::optional<ImportsHeld> importing(std::in_place, window);
      dropPhotos(photos);
      ASSERT_FALSE(state.documentModified()) << "nothing has landed yet";
      dialogs.alerts.clear();
      dialogs.alertAnswers = {{answer}};
      // The imports go on once the question is up, and end while it is answered.
      dialogs.duringAlert = {kSaveTrip, [&] { importing->release(); }};
      road.take(*this);
      runUntil([&] { return !state.isOpeningDocument() && !canvasDrop().isBusy(); });
      dialogs.duringAlert = {};
      importing.reset();

      ASSERT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_EQ(dialogs.alerts[0].message, kSaveTrip);
      EXPECT_TRUE(dialogs.alerts[0].informativeText.contains("2 changes are still on the way"))
          << dialogs.alerts[0].informativeText.toStdString();
      EXPECT_EQ(SessionDocument::read(trip).placements.size(), answer == kSave ? saved + 2 : saved);
      const bool quits = road.name == std::string("Quit");
      const auto inLibrary = [this](const QString& photo) {
        return state.library().anySticker(
            [&](const Sticker& sticker) { return sticker.name == photo.toStdString(); });
      };
      // Given up at a quit that goes on, a photo not stored by then is not stored at all.
      if (!quits || answer == kSave) {
        for (const QString& photo : photos)
          EXPECT_TRUE(inLibrary(photo)) << "in the library: " << photo.toStdString();
      }
      if (!quits) continue;
      EXPECT_FALSE(app->library().isImporting()) << "no import runs after the window";
      if (answer == kDontSave) EXPECT_FALSE(state.documentModified());
      QFile library(LibraryManager::autoLibraryURL());
      const QByteArray listed = library.open(QIODevice::ReadOnly) ? library.readAll() : "";
      for (const QString& photo : photos) {
        EXPECT_EQ(listed.contains(("\"name\": \"" + photo + "\"").toUtf8()), inLibrary(photo))
            << "the library file lists " << photo.toStdString() << " as the library holds it";
      }
    }
  }
}

// "Don't Save" answered with automatic saving on: while the next layout is read, the automatic
// save that falls due writes nothing of Trip, whose change was refused. The clock passes the
// save's delay at the moment the read is under way, before its outcome is taken in.
TEST_F(SavingWindow, TheAutomaticSaveWritesNothingAnsweredDontSave) {
  const QString harbour = folder.filePath("Harbour.glimra");
  ASSERT_TRUE(QFile::copy(trip, harbour));
  UserDefaults::standard().setBool("autoSave", true);
  const auto autoSaveOff = qScopeGuard([] { UserDefaults::standard().remove("autoSave"); });
  const std::vector<Road> roads{
      {"Open...",
       [&harbour](SavingWindow& f) {
         f.dialogs.openAnswers = {{harbour}};
         f.press(Qt::Key_O);
       }},
      {"a layout handed over", [&harbour](SavingWindow& f) { f.app->openFiles({harbour}); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    ASSERT_TRUE(state.openDocument(trip, &window.undoManager()));
    // Whatever else the clock holds goes first, and ends, as a slow disk may not have it yet.
    clock.advance(std::chrono::minutes(1));
    runUntil([&] { return !state.isAutosaving(); });
    changeTrip();
    const int savedCopies = SessionDocument::read(trip).settings.sheetCopies;
    dialogs.alertAnswers = {{kDontSave}};
    road.take(*this);
    ASSERT_TRUE(state.isOpeningDocument());
    clock.advanceLeavingEvents(std::chrono::seconds(4));
    EXPECT_FALSE(state.isAutosaving()) << "the refused change is being written";
    runUntil([&] { return !state.isOpeningDocument() && !state.isAutosaving(); });
    EXPECT_EQ(state.documentURL(), harbour);
    EXPECT_EQ(SessionDocument::read(trip).settings.sheetCopies, savedCopies);
  }
}

// Ctrl+Q or the close button while Open reads a layout that never comes (a share that stopped
// answering) goes on rather than waiting behind the read: the open is given up and the quit
// asks about Trip, still the open document, what "Don't Save" gave up for the open standing
// again (cancelled here). What the read brings when it lands at last is dropped.
TEST_F(SavingWindow, AQuitWhileALayoutIsReadGoesOn) {
  const QString harbour = folder.filePath("Harbour.glimra");
  ASSERT_TRUE(QFile::copy(trip, harbour));
  HeldReadsOf reads(state, &AppState::documentReadBegins);
  const std::vector<Road> roads{
      {"Ctrl+Q", [](SavingWindow& f) { f.press(Qt::Key_Q); }},
      {"the close button", [](SavingWindow& f) { f.window.close(); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    changeTrip();
    const auto placements = state.placements();
    dialogs.alertAnswers = {{kDontSave}, {kCancel}};
    dialogs.openAnswers = {{harbour}};
    press(Qt::Key_O);
    runUntil([&] { return reads.oneBegan(); });
    ASSERT_TRUE(state.isOpeningDocument());
    road.take(*this);
    EXPECT_FALSE(state.isOpeningDocument());
    ASSERT_EQ(dialogs.alerts.size(), 2u) << "the quit did not ask";
    EXPECT_EQ(dialogs.alerts[1].message, dialogs.alerts[0].message);
    EXPECT_TRUE(state.documentModified()) << "what Don't Save gave up for the open stands again";
    reads.letOneGo();
    runUntil([] { return userFileReadPool().activeThreadCount() == 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(state.documentURL(), trip);
    EXPECT_EQ(state.placements(), placements);
  }
}

// The same quit answered Don't Save ends the application while the read is still held: the event
// loop ends and the application goes without waiting for it, as main then ends the process
// without it. What the read brings when it lands at last, with nobody left to take it, is
// dropped.
TEST_F(AppFixture, AQuitWhileALayoutIsReadEndsWithoutIt) {
  struct Road {
    const char* name;
    std::function<void(GlimraApp&)> take;
  };
  const Road roads[] = {
      {"Ctrl+Q",
       [](GlimraApp& app) { QTest::keyClick(&app.mainWindow(), Qt::Key_Q, Qt::ControlModifier); }},
      {"the close button", [](GlimraApp& app) { app.mainWindow().close(); }},
  };
  QTemporaryDir folder;
  const QString trip = folder.filePath("Trip.glimra");
  const QString harbour = folder.filePath("Harbour.glimra");
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    auto app = makeApp();
    showWithOnePlacement(*app);
    AppState& state = app->state();
    ASSERT_TRUE(state.writeDocument(trip));
    QFile::remove(harbour);
    ASSERT_TRUE(QFile::copy(trip, harbour));
    const int savedCopies = state.sheetSettings().sheetCopies;
    SheetSettings settings = state.sheetSettings();
    settings.sheetCopies += 1;
    state.setSheetSettings(settings);
    HeldReadsOf reads(state, &AppState::documentReadBegins);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{kDontSave}, {kDontSave}};
    dialogs.openAnswers = {{harbour}};
    QTest::keyClick(&app->mainWindow(), Qt::Key_O, Qt::ControlModifier);
    SavingWindow::runUntil([&] { return reads.oneBegan(); });
    ASSERT_TRUE(state.isOpeningDocument());

    QTimer::singleShot(0, &app->mainWindow(), [&] { road.take(*app); });
    EXPECT_EQ(runUntilEnded(), 0) << "the quit waited for the read";
    EXPECT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(SessionDocument::read(trip).settings.sheetCopies, savedCopies);
    app.reset();

    reads.letOneGo();
    SavingWindow::runUntil([] { return userFileReadPool().activeThreadCount() == 0; });
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace glimra::testing
