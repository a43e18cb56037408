#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <csignal>
#include <functional>
#include <stdexcept>

#include "app/sheet_export.h"
#include "app/sheet_print_request.h"
#include "delegate_fixture.h"
#include "geometry/deferred_cut_resolver.h"
#include "model/session_document.h"
#include "platform/termination_signals.h"
#include "platform/worker_pool.h"
#include "state/ending_notes.h"
#include "state/layout_recovery.h"
#include "support/held_workers.h"
#include "support/run_until_ended.h"
#include "ui/inspector/compact_numeric_field.h"
#include "ui/inspector/transform_controls.h"

namespace glimra::testing {
namespace {

// An edit that measures its cuts on the cut pool before it lands: how it is given, the step it
// stands on the undo stack as, and whether it has landed on the document.
struct EditCase {
  const char* step;
  QString underWay;  // what the question says is on its way
  std::function<void(struct PendingEdits&)> give;
  std::function<bool(const struct PendingEdits&)> landed;
};

// A state that measures its edits' cuts on a pool of one thread, which the tests hold so that an
// edit is on its way for as long as they need, with one sticker placed and then moved: the step
// given just before the edit.
struct PendingEdits : DelegateFixture {
  QThreadPool cutPool;
  DeferredCutResolver cuts{nullptr};
  std::unique_ptr<TransformControls> transform;
  Uuid placementID;
  Placement moved;
  Uuid layerID;

  PendingEdits() { cutPool.setMaxThreadCount(1); }
  ~PendingEdits() override {
    transform.reset();
    cutPool.waitForDone();
  }

  void start() {
    transform.reset();
    const auto preview = state->sheetPreviewRenderer;
    manager.reset();
    state = std::make_unique<AppState>(
        AppState::Services{&clock, &defaults, &knownPrinters, &dialogs, &cutPool});
    state->sheetPreviewRenderer = preview;
    manager = std::make_unique<LibraryManager>();
    manager->setState(state.get());
    undo.removeAllActions();
    launch();
    finish(manager->loadOnLaunch());
    placeOneSticker();
    placementID = state->placements().front().id;
    layerID = stickerNamed("cat").cutLayers.front().id;
    // A bake has something to do.
    state->setCutLayerMargin(stickerNamed("cat").id, layerID, 2);
    state->movePlacement(placementID, Point{300, 400}, &undo);
    QCoreApplication::processEvents();  // the move is its own step
    moved = state->placements().front();
    ASSERT_EQ(undo.undoActionName(), "Move Sticker");
  }

  // Until no edit waits to land.
  void landEdits() {
    QTRY_VERIFY_WITH_TIMEOUT(state->pendingEditsUnderWay() == 0 && !state->cutEdits().isBusy(),
                             kEventWaitCapMs);
  }

  static const std::vector<EditCase>& edits() {
    static const std::vector<EditCase> cases{
        {"Resize Sticker", "a sticker being resized",
         [](PendingEdits& f) {
           f.transform = std::make_unique<TransformControls>(
               WindowContext{*f.state, *f.manager, f.undo, f.cuts}, f.placementID);
           f.transform->enter(TransformField::width, 2);
         },
         [](const PendingEdits& f) { return f.state->placements().front().size != f.moved.size; }},
        {"Pack Sheet", "the sheet being packed",
         [](PendingEdits& f) { f.state->packSheet(false, &f.undo); },
         [](const PendingEdits& f) { return f.state->placements().front().id != f.placementID; }},
        {"Auto-arrange Sheet", "the sheet being arranged",
         [](PendingEdits& f) { f.state->autoArrangeSheet(&f.undo); },
         [](const PendingEdits& f) {
           return f.state->placements().front().position != f.moved.position;
         }},
        {"Bake Path", "a cut path being baked",
         [](PendingEdits& f) { f.state->bakeCutPath(f.stickerNamed("cat").id, 20, 15, &f.undo); },
         [](const PendingEdits& f) {
           return f.stickerNamed("cat").cutLayers.front().cutMarginMM == 0;
         }},
    };
    return cases;
  }
};

// Undo while an edit waits takes that edit back, never the step before it: the Edit menu names
// it meanwhile, it then lands nowhere, the step before stays and Redo gives the edit again.
TEST_F(PendingEdits, UndoTakesBackTheEditOnItsWayAndKeepsTheStepBefore) {
  for (const EditCase& edit : edits()) {
    SCOPED_TRACE(edit.step);
    start();
    {
      HeldWorkers held(cutPool);
      edit.give(*this);
      EXPECT_EQ(undo.undoActionName(), edit.step);
      undo.undo();
      EXPECT_EQ(undo.undoActionName(), "Move Sticker");
      EXPECT_EQ(undo.redoActionName(), edit.step);
      if (transform) {
        EXPECT_NE(transform->field(TransformField::width)->value(), 2)
            << "the field shows the placement again";
      }
    }
    landEdits();
    EXPECT_FALSE(edit.landed(*this)) << "an edit undone lands nowhere";
    EXPECT_EQ(state->placements().front(), moved);
    EXPECT_EQ(undo.redoActionName(), edit.step) << "nothing landed to empty Redo";

    undo.redo();
    landEdits();
    EXPECT_TRUE(edit.landed(*this)) << "Redo gives it again";
    EXPECT_EQ(undo.undoActionName(), edit.step);
    undo.undo();
    EXPECT_EQ(state->placements().front(), moved);
    undo.undo();
    EXPECT_EQ(state->placements().front().position, (Point{50, 50})) << "the move is still there";
  }
}

// An edit on its way is the document's change, also of a document saved just before: the
// quit, closing the window, New, Open and a layout handed over ask about it and say it is on its
// way, and a Cancel leaves it to land. Save at the question waits for it and writes it landed.
TEST_F(PendingEdits, TheQuestionsAskAboutAnEditOnItsWayAndSaveWritesItLanded) {
  const QString trip = QString::fromUtf8("Save changes to \u201cTrip\u201d?");
  for (const EditCase& edit : edits()) {
    SCOPED_TRACE(edit.step);
    start();
    ASSERT_TRUE(state->writeDocument(input("Trip.glimra")));
    const QString other = layout("Other.glimra");
    {
      HeldWorkers held(cutPool);
      edit.give(*this);
      ASSERT_FALSE(state->documentModified());
      const std::vector<std::pair<const char*, std::function<void()>>> askers{
          {"quit", [&] { EXPECT_FALSE(delegate.terminateReply()); }},
          {"close", [&] { EXPECT_FALSE(delegate.windowShouldClose()); }},
          {"New", [&] { state->newDocument(&undo); }},
          {"Open", [&] { state->openDocument(&undo); }},
          {"hand-over", [&] { finish(delegate.openURLs({other})); }},
      };
      for (const auto& [name, ask] : askers) {
        SCOPED_TRACE(name);
        dialogs.alerts.clear();
        dialogs.alertAnswers = {{cancel}};
        ask();
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts[0].message, trip);
        EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(edit.underWay))
            << dialogs.alerts[0].informativeText.toStdString();
        EXPECT_EQ(state->documentURL(), QFileInfo(input("Trip.glimra")).absoluteFilePath());
      }

      // Save: the wait, with the edit landing while it is up.
      dialogs.alertAnswers = {{save}};
      dialogs.duringWait = {QStringLiteral("is saved once the changes under way are done"),
                            [&] { held.release(); }};
      EXPECT_TRUE(delegate.terminateReply());
      dialogs.duringWait = {};
    }
    EXPECT_TRUE(edit.landed(*this));
    EXPECT_FALSE(state->documentModified());
    const SessionDocument saved = SessionDocument::read(input("Trip.glimra"));
    EXPECT_EQ(saved.placements, state->placements()) << "the file holds the edit landed";
    manager->endImports();
  }
}

// The desktop logs out while an edit is on its way: the ending lets it land and keeps the layout
// with it; one that cannot land in time leaves the layout as it stood, and the next start says
// what was cut short.
TEST_F(PendingEdits, ALogoutKeepsTheLayoutWithTheEditOrSaysItWasCutShort) {
  for (const bool lands : {true, false}) {
    for (const EditCase& edit : edits()) {
      SCOPED_TRACE(std::string(edit.step) + (lands ? ", landing" : ", cut short"));
      start();
      std::vector<Placement> kept;
      {
        HeldWorkers held(cutPool);
        edit.give(*this);
        TerminationSignals termination;
        delegate.endOnRequest(termination);
        // The request as the signal makes it: the ending now waits for the edit, which lands,
        // or whose time runs out.
        emit termination.terminationRequested(SIGTERM);
        QTimer::singleShot(0, [&] {
          if (lands) {
            held.release();
          } else {
            clock.advance(AppDelegate::kEditsLandAtEnd);
          }
        });
        EXPECT_EQ(runUntilEnded(), 0) << "the application did not end";
        EXPECT_EQ(edit.landed(*this), lands);
        kept = state->placements();
      }
      const bool bake = std::string(edit.step) == "Bake Path";
      transform.reset();
      restart();
      launch();
      finish(manager->loadOnLaunch());
      dialogs.alerts.clear();
      dialogs.alertAnswers = {{}, {}};
      finish(delegate.reopenRecoveredLayout());
      EXPECT_EQ(state->placements(), kept);
      if (bake) EXPECT_EQ(stickerNamed("cat").cutLayers.front().cutMarginMM == 0, lands);
      QStringList told;
      for (const Alert& alert : dialogs.alerts) told.append(alert.message);
      EXPECT_EQ(told.contains("Glimra was ended before some changes to the layout were done."),
                !lands)
          << told.join(" | ").toStdString();
      QDir(LayoutRecovery::folder()).removeRecursively();
    }
  }
}

// An edit whose measure fails ends with an alert saying it could not be done, leaves no step,
// and the edits given after it go on.
TEST_F(PendingEdits, AnEditThatFailsIsToldAndTheNextLands) {
  start();
  {
    HeldWorkers held(cutPool);
    state->cutEdits().add(
        state->givePendingEdit(DocumentWork::Kind::sheetPacked, "Pack Sheet", &undo, {}),
        [pool = &cutPool](PendingEdit&) -> QCoro::Task<void> {
          co_await resolvedOn(pool, [] { return 0; });
          throw std::runtime_error("The cuts could not be measured.");
        });
    state->autoArrangeSheet(&undo);
    dialogs.alertAnswers = {{}};
  }
  landEdits();
  QTRY_COMPARE_WITH_TIMEOUT(dialogs.alerts.size(), 1u, kEventWaitCapMs);
  EXPECT_EQ(dialogs.alerts[0].message,
            QString::fromUtf8("\u201CPack Sheet\u201D could not be done."));
  EXPECT_TRUE(dialogs.alerts[0].informativeText.contains("The cuts could not be measured."));
  EXPECT_NE(state->placements().front().position, moved.position) << "the arrangement landed";
  EXPECT_EQ(undo.undoActionName(), "Auto-arrange Sheet");
  undo.undo();
  EXPECT_EQ(undo.undoActionName(), "Move Sticker") << "the failed edit left no step";
}

// Print & Cut and the exports draw the sheet once the edit given before them has landed.
TEST_F(PendingEdits, PrintAndTheExportsDrawTheSheetWithTheEditLanded) {
  start();
  WorkerPool worker(QStringLiteral("export"));
  const QString png = input("sheet.png");
  dialogs.saveAnswers = {png};
  std::optional<QCoro::Task<>> exporting;
  std::optional<QCoro::Task<PrintJobRequest>> printing;
  {
    HeldWorkers held(cutPool);
    state->packSheet(false, &undo);
    exporting.emplace(exportSheetAsPNG(*state, dialogs, worker));
    printing.emplace(drawPrintRequest(*state, worker));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(QFileInfo::exists(png)) << "the export waits for the packing";
    EXPECT_FALSE(printing->isReady()) << "so does the print";
  }
  finish(std::move(*exporting));
  const PrintJobRequest request = finish(std::move(*printing)).value.value();
  EXPECT_NE(state->placements().front().id, placementID) << "the packing landed";
  EXPECT_EQ(request, finish(drawPrintRequest(*state, worker)).value.value())
      << "printed as the sheet stands with it";
  EXPECT_EQ(QImage(png).size(), QSize(1152, 2016));
}

}  // namespace
}  // namespace glimra::testing
