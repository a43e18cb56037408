/*
 * Drives the canvas widget through simulated mouse and key input, then reads the results back from
 * the shared state: the edited path, selection, pan offset and picker flag. The path tests place a
 * sticker, begin editing on that placement and only then send input, since that call is what
 * routes presses to the path editor. The picker tests look the overlay up as a child of the canvas
 * and move a virtual clock instead of sleeping. Screenshots are written only when their
 * environment variable is set.
 */
#include <gtest/gtest.h>

#include "canvas_widget_fixture.h"
#include "state/print_queue_model.h"
#include "support/event_wait.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/kit/appearance.h"

namespace glimra {
namespace {

// A diamond: its nodes lie away from the corners of its bounding box.
CutPath diamond() {
  // The nodes run top, right, bottom, left, and the final true closes the outline, so NodeID{0, 1}
  // in the tests means the right node of the first subpath.
  CutPath path{{Subpath::fromPoints({{0.5, 0.2}, {0.8, 0.5}, {0.5, 0.8}, {0.2, 0.5}}, true)}};
  // Handles are absolute points in the same unit box as the nodes, not offsets: these two sit 0.1
  // above and below the node at (0.8, 0.5).
  path.subpaths[0].nodes[1].inHandle = Point{0.8, 0.4};
  path.subpaths[0].nodes[1].outHandle = Point{0.8, 0.6};
  return path;
}

// Grabs the widget only if the variable holds a path, so an ordinary run skips the extra painting
// and writes nothing.
void saveUnder(const char* variable, QWidget& widget) {
  if (const QByteArray path = qgetenv(variable); !path.isEmpty()) {
    widget.grab().save(QString::fromLocal8Bit(path));
  }
}

using CanvasPathEditing = CanvasFixture;

// The look of a path being edited is saved under GLIMRA_PATH_EDITOR_SCREENSHOT.
TEST_F(CanvasPathEditing, TheCanvasHandsPressesToTheEditorAsOneStepPerDrag) {
  const Uuid shape = addSticker(std::nullopt, {testing::cutLayer(diamond())});
  const Uuid placed = place(shape, {200, 200}, {200, 200});
  place(sticker, {450, 200}, {150, 150});
  state.beginPathEditing(shape, placed);
  // Cleared after the setup, so that the modified flag checked below can only come from the drag.
  state.setDocumentModified(false);

  // The placement's box spans 100 to 300 on both axes, so the node (0.8, 0.5) lies at (260, 200).
  // Moving 20 sheet points in a box of 200 adds 0.1 to each coordinate, giving (0.9, 0.6).
  drag(onCanvas({260, 200}), onCanvas({280, 220}));  // the right node
  const auto right = state.activeCutPath(*state.sticker(shape))->node(NodeID{0, 1});
  EXPECT_NEAR(right->point.x, 0.9, 1e-9);
  EXPECT_NEAR(right->point.y, 0.6, 1e-9);
  EXPECT_EQ(undo.undoActionName(), "Edit Path");
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), (std::set<NodeID>{NodeID{0, 1}}));
  EXPECT_TRUE(state.documentModified());
  EXPECT_TRUE(state.selection().empty()) << "no placement takes the press";

  // The bottom node lies at 100 + 0.8 * 200 = 260, so the pointer rests two sheet points below its
  // centre.
  mouse(QEvent::MouseMove, onCanvas({200, 262}), Qt::NoButton);  // hovering the bottom node
  canvas->repaint();
  saveUnder("GLIMRA_PATH_EDITOR_SCREENSHOT", *canvas);

  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_FALSE(state.editSession().pathEditStickerID());
  drag(onCanvas({450, 200}), onCanvas({470, 200}));
  EXPECT_EQ(placement(placed).position, (Point{200, 200})) << "placements take presses again";
}

// Space arms the pan over the editor: a drag on a node pans and leaves the path, while the
// editor keeps its keys.
TEST_F(CanvasPathEditing, SpaceOverTheEditorPansAndTheEditorKeepsItsKeys) {
  const Uuid shape = addSticker(std::nullopt, {testing::cutLayer(diamond())});
  const Uuid placed = place(shape, {200, 200}, {200, 200});
  state.beginPathEditing(shape, placed);
  // A copy taken before the drag, compared by value afterwards.
  const CutPath path = *state.activeCutPath(*state.sticker(shape));
  const Size pan = state.canvasView().canvasPanOffset();
  canvas->setFocus();
  QTest::keyPress(canvas, Qt::Key_Space);
  EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
  // Both ends are mapped before the drag, because panning shifts where sheet points fall on the
  // canvas. The expected pan is the difference of these canvas positions, not the 20 sheet points.
  const QPointF from = onCanvas({260, 200});  // the right node
  const QPointF to = onCanvas({280, 220});
  drag(from, to);
  EXPECT_EQ(*state.activeCutPath(*state.sticker(shape)), path);
  EXPECT_TRUE(state.editSession().selectedCutPathNodeIndices().empty());
  EXPECT_EQ(state.canvasView().canvasPanOffset(),
            (Size{pan.width + (to - from).x(), pan.height + (to - from).y()}));

  // Sent while Space is still held: the armed pan must not swallow the editor's Escape.
  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_FALSE(state.editSession().pathEditStickerID());
  QTest::keyRelease(canvas, Qt::Key_Space);
  EXPECT_NE(canvas->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(CanvasFixture, ThePickerShowsByItselfUntilDismissedAndAgainOnceAPrinterHasGone) {
  // Searches anew on each call, since the view comes and goes during the test and a kept pointer
  // could dangle.
  const auto picker = [&] { return canvas->findChild<DevicePickerView*>(); };
  QWidget other;
  other.setPalette(paletteFor(Appearance::dark));
  other.resize(800, 700);
  // Shares the fixture's state but is a separate canvas, so it shows its own picker although the
  // fixture's was dismissed. The window owns it.
  auto* fresh = new CanvasWidget({state, library, undo, *cuts}, &other, clock);
  fresh->resize(800, 700);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  ASSERT_TRUE(fresh->findChild<DevicePickerView*>()) << "no printer: a new canvas shows it";
  EXPECT_TRUE(fresh->findChild<DevicePickerView*>()->isVisible());
  // The empty state in the dark look, at two moments of its pulse.
  saveUnder("GLIMRA_DEVICE_PICKER_DARK_SCREENSHOT", other);
  clock.advance(std::chrono::milliseconds(1100));
  if (const QByteArray path = qgetenv("GLIMRA_DEVICE_PICKER_DARK_SCREENSHOT"); !path.isEmpty()) {
    // A path of look.png gives look-later.png, which keeps the first picture from being
    // overwritten.
    other.grab().save(QString::fromLocal8Bit(path).replace(".png", "-later.png"));
  }

  EXPECT_FALSE(picker()) << "dismissed, it stays away while no printer is connected";
  state.setPrinter(PrinterState{PrinterState::Connected{"Desk", UsbConnection{"S1"}}});
  state.setPrinter(PrinterState{});
  ASSERT_TRUE(picker()) << "a printer connected and went: the picker is back";
  EXPECT_EQ(picker()->geometry(), canvas->rect());
  QTest::keyClick(picker(), Qt::Key_Escape);
  // The view may outlive the key press, so this runs the event loop until it is gone or the cap is
  // reached.
  QTRY_VERIFY_WITH_TIMEOUT(!picker(), testing::kEventWaitCapMs);
  EXPECT_FALSE(state.showDevicePicker());
}

// The picker's look is saved under GLIMRA_DEVICE_PICKER_SCREENSHOT.
TEST_F(CanvasPathEditing, ThePickerCoversTheCanvasWhileTheStateAsksForIt) {
  DiscoveredDevice mine;
  mine.id = "usb-1";
  mine.name = "Desk printer";
  mine.serial = "S1A0001234";
  DiscoveredDevice other;
  other.id = "ble-1";
  other.serial = "S1B0006789";
  other.transport = DiscoveredDevice::Transport::ble;
  // With trusted-only mode on, one of the two discovered serials is trusted and the other is not,
  // so the picker meets both cases.
  knownPrinters.setTrustedOnlyMode(true);
  knownPrinters.trustSerial(*mine.serial);
  state.setDiscoveredPrinters({mine, other});

  state.setShowDevicePicker(true);
  auto* picker = canvas->findChild<DevicePickerView*>();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->geometry(), canvas->rect());
  EXPECT_TRUE(state.isScanningPrinters()) << "shown, it scans";
  saveUnder("GLIMRA_DEVICE_PICKER_SCREENSHOT", *canvas);

  // Copied out before the click, which makes the picker go away. The rectangle is in the picker's
  // own coordinates, as the click expects.
  const QRectF go = picker->currentLayout().continueButton;
  QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, go.center().toPoint());
  EXPECT_FALSE(state.showDevicePicker());
  QTRY_VERIFY_WITH_TIMEOUT(!canvas->findChild<DevicePickerView*>(), testing::kEventWaitCapMs);
  // The view is already gone here, so the scan has to end as virtual time passes, without the
  // picker's help.
  clock.advance(std::chrono::seconds(6));
  EXPECT_FALSE(state.isScanningPrinters()) << "the scan cut short still ends";
}

}  // namespace
}  // namespace glimra
