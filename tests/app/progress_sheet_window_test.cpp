#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "app/app_commands.h"
#include "app_fixture.h"
#include "support/focus_ring_probe.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/print_progress_overlay.h"

namespace glimra::testing {
namespace {

// The window with one placement, selected, the keyboard on the sheet and a step to undo.
struct ProgressSheetWindow : AppFixture {
  std::unique_ptr<GlimraApp> app = makeApp();
  AppState& state = app->state();
  MainWindowView& window = app->mainWindow();
  int undone = 0;

  void SetUp() override {
    showWithOnePlacement(*app);
    window.undoManager().beginGrouping();
    window.undoManager().registerUndo([this] { ++undone; });
    window.undoManager().endGrouping();
    state.setSelection({state.placements().at(0).id});
    window.canvas()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
  }

  void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
  }
};

// The progress sheet lies over the whole window: while it shows, the keys and the menus leave
// the stickers beneath it alone, and Tab walks the sheet's buttons, each with its ring. When it
// goes, the keys are back on the sheet of stickers.
TEST_F(ProgressSheetWindow, TheProgressSheetTakesTheKeysFromTheDocumentBeneathIt) {
  state.printQueue().setShowProgress(true);
  QCoreApplication::processEvents();
  PrintProgressOverlay* overlay = window.progressOverlay();
  ASSERT_TRUE(overlay->isVisible());
  EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget()) ||
              QApplication::focusWidget() == overlay);

  pressOnFocus(Qt::Key_Delete);
  pressOnFocus(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(state.placements().size(), 1u) << "nothing beneath the sheet is deleted";
  EXPECT_EQ(undone, 0) << "nor undone";
  EXPECT_FALSE(app->commands().action(AppCommand::deleteSelection)->isEnabled());
  EXPECT_FALSE(app->commands().action(AppCommand::undo)->isEnabled());

  pressOnFocus(Qt::Key_Tab);
  QWidget* first = QApplication::focusWidget();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(overlay->isAncestorOf(first));
  const TabWalk walk = walkTabStops(*first);
  EXPECT_TRUE(walk.unseen.isEmpty()) << walk.unseen.join(", ").toStdString();
  // Log, Close and Cancel Job; Export Log waits for the log's first line.
  EXPECT_EQ(walk.stops.size() + 1, 3);
  for (const QPointer<QWidget>& stop : walk.stops) {
    EXPECT_TRUE(stop && overlay->isAncestorOf(stop))
        << (stop ? focusStopName(*stop).toStdString() : "gone");
  }

  state.printQueue().setShowProgress(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.canvas()->hasFocus());
  pressOnFocus(Qt::Key_Delete);
  EXPECT_TRUE(state.placements().empty());
}

}  // namespace
}  // namespace glimra::testing
