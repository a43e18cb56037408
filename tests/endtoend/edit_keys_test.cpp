#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "app/app_commands.h"
#include "app_harness.h"
#include "state/app_state.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/mainwindow/main_window_view.h"

namespace glimra::testing {
namespace {

const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";

// A key pressed as the user presses it: to whatever has the keyboard focus, so the window's
// shortcuts see it first.
void press(AppHarness& harness, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : &harness.window(), key, modifiers);
  harness.settle();
}

std::size_t nodeCount(AppHarness& harness, const Uuid& stickerID) {
  const Sticker* sticker = harness.state().sticker(stickerID);
  if (sticker == nullptr) return 0;
  const std::optional<CutPath> path = harness.state().activeCutPath(*sticker);
  std::size_t count = 0;
  if (path) {
    for (const Subpath& subpath : path->subpaths) count += subpath.nodes.size();
  }
  return count;
}

TEST(EndToEndKeys, UndoRedoAndDeleteInThePathEditorFromTheKeyboard) {
  AppHarness harness;
  harness.importIntoLibrary({kPhotoFolder + "chelsea.png"});
  harness.placeOnSheet("chelsea");
  ASSERT_EQ(harness.state().placements().size(), 1u);
  const Uuid stickerID = harness.state().placements().front().stickerID;

  // The window has the keyboard, so its shortcuts work, also without a window manager.
  EXPECT_EQ(QApplication::activeWindow(), &harness.window());
  harness.window().canvas()->setFocus();
  harness.settle();

  // The Edit menu starts with Undo and Redo, naming the window's next steps.
  AppCommands& commands = harness.app().commands();
  UndoManager& undo = harness.window().undoManager();
  harness.settle();
  auto* edit =
      qobject_cast<QMenu*>(commands.action(AppCommand::undo)->associatedObjects().value(0));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->actions().value(0), commands.action(AppCommand::undo));
  EXPECT_EQ(edit->actions().value(1), commands.action(AppCommand::redo));
  ASSERT_TRUE(undo.canUndo());
  EXPECT_EQ(commands.action(AppCommand::undo)->text(), "Undo " + undo.undoActionName());
  EXPECT_FALSE(commands.action(AppCommand::redo)->isEnabled());

  // Ctrl+Z takes the placement away, Ctrl+Shift+Z and Ctrl+Y put it back.
  press(harness, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(harness.state().placements().empty()) << "Ctrl+Z undid nothing";
  EXPECT_TRUE(commands.action(AppCommand::redo)->isEnabled());
  EXPECT_EQ(commands.action(AppCommand::redo)->text(), "Redo " + undo.redoActionName());
  press(harness, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(harness.state().placements().size(), 1u) << "Ctrl+Shift+Z redid nothing";
  press(harness, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(harness.state().placements().empty());
  press(harness, Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(harness.state().placements().size(), 1u) << "Ctrl+Y redid nothing";

  // A double click opens the placed sticker's cut path for editing.
  CanvasWidget& canvas = *harness.window().canvas();
  const Placement placed = harness.state().placements().front();
  const Point centre = canvas.displayedView().canvasPoint(placed.position);
  QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier,
                     QPoint(static_cast<int>(centre.x), static_cast<int>(centre.y)));
  ASSERT_TRUE(harness.runUntil(
      [&harness] { return harness.state().editSession().pathEditPlacementID().has_value(); },
      std::chrono::seconds(2)));
  // A photo without transparency is cut along a rectangle: four points, one of which can go.
  const std::size_t nodes = nodeCount(harness, stickerID);
  ASSERT_GE(nodes, 4u);

  // Without a selected point both keys leave the path and the sheet alone.
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    harness.state().editSession().setSelectedCutPathNodeIndices({});
    press(harness, key);
    EXPECT_EQ(nodeCount(harness, stickerID), nodes) << "key " << key;
    EXPECT_EQ(harness.state().placements().size(), 1u) << "key " << key;
    EXPECT_TRUE(harness.state().editSession().pathEditPlacementID()) << "key " << key;
  }
  // With one, each key deletes it as the node menu's "Delete Point" does; Ctrl+Z puts it back.
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    harness.state().editSession().setSelectedCutPathNodeIndices({NodeID{0, 1}});
    press(harness, key);
    EXPECT_EQ(nodeCount(harness, stickerID), nodes - 1) << "key " << key;
    EXPECT_EQ(harness.state().placements().size(), 1u) << "key " << key;
    press(harness, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(nodeCount(harness, stickerID), nodes) << "Ctrl+Z after key " << key;
  }
  press(harness, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(nodeCount(harness, stickerID), nodes - 1) << "Ctrl+Shift+Z deletes it again";
}

}  // namespace
}  // namespace glimra::testing
