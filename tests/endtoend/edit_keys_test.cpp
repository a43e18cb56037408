#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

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

TEST(EndToEndKeys, DeleteAndBackspaceInThePathEditor) {
  AppHarness harness;
  harness.importIntoLibrary({kPhotoFolder + "chelsea.png"});
  harness.placeOnSheet("chelsea");
  ASSERT_EQ(harness.state().placements().size(), 1u);
  const Uuid stickerID = harness.state().placements().front().stickerID;

  harness.window().canvas()->setFocus();
  harness.settle();

  // A double click opens the placed sticker's cut path for editing.
  CanvasWidget& canvas = *harness.window().canvas();
  const Placement placed = harness.state().placements().front();
  const Point centre = canvas.displayedView().canvasPoint(placed.position);
  QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier,
                     QPoint(static_cast<int>(centre.x), static_cast<int>(centre.y)));
  ASSERT_TRUE(
      harness.runUntil([&harness] { return harness.state().pathEditPlacementID().has_value(); },
                       std::chrono::seconds(2)));
  const std::size_t nodes = nodeCount(harness, stickerID);
  ASSERT_GT(nodes, 5u);

  // Without a selected node both keys leave the path and the sheet alone.
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    harness.state().setSelectedCutPathNodeIndices({});
    press(harness, key);
    EXPECT_EQ(nodeCount(harness, stickerID), nodes) << "key " << key;
    EXPECT_EQ(harness.state().placements().size(), 1u) << "key " << key;
    EXPECT_TRUE(harness.state().pathEditPlacementID()) << "key " << key;
  }
  // With one, each key deletes it as the node menu's "Delete Point" does.
  std::size_t expected = nodes;
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    harness.state().setSelectedCutPathNodeIndices({NodeID{0, 1}});
    press(harness, key);
    EXPECT_EQ(nodeCount(harness, stickerID), --expected) << "key " << key;
    EXPECT_EQ(harness.state().placements().size(), 1u) << "key " << key;
  }
}

}  // namespace
}  // namespace glimra::testing
