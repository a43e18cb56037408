/*
 * Drives the canvas with mouse events and checks what clicks, drags, handle drags and double
 * clicks do to placements. Tests give points on the sheet, which the fixture converts to canvas
 * points before sending them. A gesture runs from press through moves to release; its temporary
 * state can be read from the interaction fields or the placement in between, and the release
 * leaves at most one undo step. Selection, the undo stack and the modified flag are then compared
 * with the outcome.
 */
#include "ui/canvas/placement_gestures.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <numbers>

#include "canvas_widget_fixture.h"
#include "ui/canvas/selection_frame.h"

namespace glimra {
namespace {

// Canvas points and back lose a little.
void expectNear(Point actual, Point expected, const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

struct PlacementGestureFixture : CanvasFixture {
  void press(Point sheet, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouse(QEvent::MouseButtonPress, onCanvas(sheet), Qt::LeftButton, modifiers);
  }
  void moveTo(Point sheet, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouse(QEvent::MouseMove, onCanvas(sheet), Qt::LeftButton, modifiers);
  }
  void release(Point sheet, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // No button is passed as held, matching the button state Qt reports once the last button is
    // up; moves pass the left one.
    mouse(QEvent::MouseButtonRelease, onCanvas(sheet), Qt::NoButton, modifiers);
  }
  void dragSheet(Point from, Point to) { drag(onCanvas(from), onCanvas(to)); }
};

TEST_F(PlacementGestureFixture, ClicksSelectAndCtrlClicksToggle) {
  const Uuid a = place(sticker, {100, 100}, {60, 60});
  const Uuid b = place(sticker, {250, 100}, {60, 60});
  state.setSelectedLibraryStickerID(sticker);
  struct Step {
    const char* name;
    Point at;
    Qt::KeyboardModifiers modifiers;
    // The steps share one canvas, so each expected selection builds on the one before it. The last
    // step needs the empty selection left by the clearing click.
    std::set<Uuid> selection;
  } const steps[] = {
      {"a click selects", {100, 100}, Qt::NoModifier, {a}},
      {"Ctrl adds", {250, 100}, Qt::ControlModifier, {a, b}},
      {"a click on one of several selects it alone", {250, 100}, Qt::NoModifier, {b}},
      {"Ctrl adds again", {100, 100}, Qt::ControlModifier, {a, b}},
      {"Ctrl takes a selected one out", {250, 100}, Qt::ControlModifier, {a}},
      {"a click on the only selected one clears", {100, 100}, Qt::NoModifier, {}},
      {"a press that moves less than 2 points is a click", {101, 101}, Qt::NoModifier, {a}},
  };
  for (const Step& step : steps) {
    press(step.at, step.modifiers);
    // Only the last step lets go at another point, 1.5 away from its press and so under the limit
    // of 2.
    release(step.at == Point{101, 101} ? Point{102.5, 101} : step.at, step.modifiers);
    EXPECT_EQ(state.selection(), step.selection) << step.name;
  }
  // A library sticker was selected before the first click, so this shows that working on the sheet
  // clears it.
  EXPECT_FALSE(state.selectedLibraryStickerID());
  EXPECT_EQ(placement(a).position, (Point{100, 100}));
  EXPECT_FALSE(undo.canUndo());
}

TEST_F(PlacementGestureFixture, ADragMovesTheGroupSnapsToTheSheetCentreAsOneStep) {
  const Uuid a = place(sticker, {100, 100}, {40, 40});
  const Uuid b = place(sticker, {300, 500}, {40, 40});
  state.setSelection({a, b});
  // Clears the flag after the setup, so that it can only be set again by the drag under test.
  state.setDocumentModified(false);

  press({100, 100});
  // The pointer travels 90.5, which would leave the placement at 190.5; being 1.5 short of the
  // centre line it snaps to 192. The whole group then moves by the snapped 92, which takes the
  // other one from 300 to 392.
  for (const double x : {110.0, 150.0, 190.5}) moveTo({x, 100});
  EXPECT_EQ(canvas->interaction().fields().dragID, a);
  const auto& guides = canvas->interaction().fields().snapGuides;
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_EQ(guides.front().axis, SnapGuide::Axis::vertical);
  EXPECT_EQ(guides.front().position, 192);
  release({190.5, 100});

  EXPECT_EQ(placement(a).position, (Point{192, 100})) << "snapped to the sheet's centre line";
  expectNear(placement(b).position, {392, 500}, "moved by the same amount, unsnapped");
  EXPECT_FALSE(canvas->interaction().fields().dragID);
  EXPECT_TRUE(canvas->interaction().fields().snapGuides.empty());
  EXPECT_TRUE(state.documentModified());
  EXPECT_EQ(undo.undoActionName(), "Move Sticker");
  undo.undo();
  EXPECT_EQ(placement(a).position, (Point{100, 100}));
  EXPECT_EQ(placement(b).position, (Point{300, 500}));
  EXPECT_FALSE(undo.canUndo()) << "the whole group in one step";
  undo.redo();
  expectNear(placement(b).position, {392, 500});

  // Dragging an unselected placement selects it alone and moves only it.
  const Uuid c = place(sticker, {100, 400}, {40, 40});
  dragSheet({100, 400}, {130, 430});
  EXPECT_EQ(state.selection(), (std::set<Uuid>{c}));
  EXPECT_EQ(placement(a).position, (Point{192, 100}));

  // A drag that ends where it started registers nothing and leaves the document clean.
  state.setDocumentModified(false);
  const bool couldRedo = undo.canRedo();
  // The pointer goes 30 out and comes back, so this is a real drag with no net move, not a click;
  // the comparison that matters is between start and end.
  press({130, 430});
  moveTo({160, 430});
  moveTo({130, 430});
  release({130, 430});
  EXPECT_FALSE(state.documentModified());
  EXPECT_EQ(undo.canRedo(), couldRedo);
  EXPECT_EQ(undo.undoActionName(), "Move Sticker");
}

// Shift is held for the whole first gesture, so no drag ever begins. In the second, the pan state
// comes on only after the drag is under way, so the release must still finish it and clear the
// drag ID.
TEST_F(PlacementGestureFixture, ShiftOrPanSuspendsTheDragButAnInterruptedDragIsWoundUp) {
  const Uuid a = place(sticker, {100, 100}, {40, 40});
  const Uuid b = place(sticker, {250, 300}, {40, 40});
  press({100, 100}, Qt::ShiftModifier);
  moveTo({140, 100}, Qt::ShiftModifier);
  release({140, 100}, Qt::ShiftModifier);
  EXPECT_EQ(placement(a).position, (Point{100, 100}));
  EXPECT_TRUE(state.selection().empty()) << "Shift held: nothing moves, nothing is selected";

  // Space comes on in the middle of a drag: its end still commits it.
  press({100, 100});
  moveTo({130, 100});
  state.canvasView().setIsCanvasPanSpaceHeld(true);
  release({130, 100});
  state.canvasView().setIsCanvasPanSpaceHeld(false);
  EXPECT_FALSE(canvas->interaction().fields().dragID);
  expectNear(placement(a).position, {130, 100});
  EXPECT_EQ(undo.undoActionName(), "Move Sticker");

  // ...so the next drag, of another placement, is not blocked.
  dragSheet({250, 300}, {270, 280});
  expectNear(placement(b).position, {270, 280});
}

TEST_F(PlacementGestureFixture, ALockedLayoutMovesTheArtworkInstead) {
  const Uuid a = place(sticker, {200, 200}, {80, 40});
  editPlacement(a, [](Placement& p) { p.rotation = std::numbers::pi / 2; });
  state.setLayoutLocked(true);
  dragSheet({200, 200}, {210, 200});
  // With the placement turned a quarter clockwise, right on the sheet is up in its own frame.
  // Offsets are fractions of the placement's size, so 10 to the right becomes -10 / 40 = -0.25 of
  // its height, and nothing across its width.
  EXPECT_NEAR(placement(a).rasterOffsetY, -10.0 / 40, 1e-9);
  EXPECT_NEAR(placement(a).rasterOffsetX, 0, 1e-9);
  EXPECT_EQ(placement(a).position, (Point{200, 200}));
  EXPECT_EQ(placement(a).size, (Size{80, 40}));
  EXPECT_EQ(undo.undoActionName(), "Reposition Image");
  undo.undo();
  EXPECT_EQ(placement(a).rasterOffsetY, 0);
}

TEST_F(PlacementGestureFixture, AHandleDragResizesAndBringsTheTabBack) {
  const Uuid a = place(sticker, {200, 300}, {100, 50});
  editPlacement(a, [](Placement& p) { p.peelTab = PeelTab{true, 4, 0}; });
  state.setSelection({a});
  state.setDocumentModified(false);
  const SelectionFrame frame = SelectionFrame::of(placement(a), state.sticker(sticker), *cuts);
  // Frame points are measured from the frame's middle, so this is the handle halfway down the
  // right side.
  const Point handle = frame.sheetPoint(placement(a), {frame.width / 2, 0});

  // A click on the handle changes nothing and registers nothing.
  press(handle);
  release(handle);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(state.documentModified());
  EXPECT_EQ(placement(a).peelTab, (PeelTab{true, 4, 0}));

  press(handle);
  moveTo(handle + Point{15, 0});
  moveTo(handle + Point{30, 0});
  // The tab is switched off in the placement itself while the resize runs, so every way of ending
  // the gesture has to put it back.
  EXPECT_FALSE(placement(a).peelTab->enabled);
  release(handle + Point{30, 0});
  // The width grows by the pointer's travel of 30, and the height follows by the same factor: 50 *
  // 1.3 = 65.
  EXPECT_NEAR(placement(a).size.width, 130, 1e-6);
  EXPECT_NEAR(placement(a).size.height, 65, 1e-6) << "the aspect lock is on by default";
  EXPECT_EQ(placement(a).peelTab, (PeelTab{true, 4, 0}));
  EXPECT_EQ(state.selection(), (std::set<Uuid>{a}));
  EXPECT_EQ(undo.undoActionName(), "Resize Sticker");
  undo.undo();
  EXPECT_EQ(placement(a).size, (Size{100, 50}));
  EXPECT_FALSE(undo.canUndo());

  // Deleting the placement mid-resize ends the gesture.
  press(handle);
  moveTo(handle + Point{20, 0});
  // The deletion comes while the tab is switched off. Undoing it must still bring the placement
  // back with its tab on, so the temporary state must not end up in the undo step.
  state.deleteSelectedPlacements(&undo);
  release(handle + Point{20, 0});
  undo.undo();
  EXPECT_EQ(placement(a).peelTab, (PeelTab{true, 4, 0}));
  EXPECT_FALSE(canvas->interaction().fields().resizingID);
}

TEST_F(PlacementGestureFixture, ADoubleClickEditsThePathOfThePlacementAlone) {
  const Uuid a = place(sticker, {100, 100}, {60, 60});
  const Uuid b = place(sticker, {250, 100}, {60, 60});
  state.setSelection({a, b});
  const QPointF at = onCanvas({100, 100});
  // Qt's order for a double click: press, release, double click, release. The first click reduces
  // the selection to this placement, and a second plain click would clear it, so the double click
  // must not be handled as one.
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_EQ(state.selection(), (std::set<Uuid>{a}));
  // Lets queued events run before the path editing state is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(state.editSession().pathEditStickerID(), sticker);
  EXPECT_EQ(state.editSession().pathEditPlacementID(), a);
}

// The look of a turned selected placement being dragged onto the sheet's centre line: its
// frame, eight handles and rotate knob, and the magenta guide. Saved under
// GLIMRA_SELECTION_SCREENSHOT to be looked at (run under xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(PlacementGestureFixture, ATurnedSelectionShowsItsHandlesAndTheGuide) {
  const Uuid art = addSticker(writeImage("art.png", QColor(60, 120, 220)),
                              {testing::cutLayer(CutPath::unitRectangle())});
  const double turn = std::numbers::pi / 6;
  const Uuid a = place(art, {120, 200}, {120, 80});
  editPlacement(a, [turn](Placement& p) { p.rotation = turn; });
  place(art, {280, 480}, {90, 90});
  state.setSelection({a});
  press({120, 200});
  moveTo({160, 200});
  // The pointer stops 1.5 short of the centre line, so the placement snaps to x = 192 and the
  // guide shows. The button stays down until the image is taken, since the guide goes away with
  // the release.
  moveTo({190.5, 200});
  canvas->grab();  // asks for the artwork
  // The second grab waits for the images to settle, so that the picture contains the artwork the
  // first one requested.
  QTRY_VERIFY_WITH_TIMEOUT(canvas->areImagesSettled(), testing::kEventWaitCapMs);
  const QImage image = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const QByteArray path = qgetenv("GLIMRA_SELECTION_SCREENSHOT"); !path.isEmpty()) {
    image.save(QString::fromLocal8Bit(path));
  }
  release({190.5, 200});
  const auto pixel = [&image](Point p) {
    return QColor(image.pixel(int(std::lround(p.x)), int(std::lround(p.y))));
  };

  // The guide runs down the sheet's centre line, far below the placement too.
  const Point guide = canvas->displayedView().canvasPoint({192, 620});
  int least = 255;
  for (int dx = -1; dx <= 1; ++dx)
    least = std::min(least, pixel(guide + Point{double(dx), 0}).green());
  EXPECT_LT(least, 170) << "magenta";

  // The knob sits 26 screen points beyond the frame's top edge, along the turned upward
  // direction: white inside, an orange ring 5 points out.
  Placement dragged = placement(a);
  // Puts the copy at the snapped position, where the grabbed image shows it, so the frame points
  // computed below match the picture.
  dragged.position = {192, 200};
  const SelectionFrame frame = SelectionFrame::of(dragged, state.sticker(art), *cuts);
  // The sheet's y grows downwards, so up turned clockwise by 30 degrees is (0.5, -0.866). The 26
  // is added after the conversion to canvas points, which keeps it independent of the zoom.
  const Point up{std::sin(turn), -std::cos(turn)};
  const Point knob =
      canvas->displayedView().canvasPoint(frame.sheetPoint(dragged, {0, -frame.height / 2})) +
      up * 26;
  EXPECT_EQ(pixel(knob), QColor(Qt::white));
  int orange = 0;
  for (const double r : {4.5, 5.0, 5.5}) {
    const QColor ring = pixel(knob + Point{std::cos(turn), std::sin(turn)} * r);
    // Red minus blue is high for orange, zero for white and negative for the blue artwork. Three
    // radii are tried because the thin ring may not fall exactly on the pixel at 5.
    orange = std::max(orange, ring.red() - ring.blue());
  }
  EXPECT_GT(orange, 80) << "an orange ring";
  // A corner handle: white, 8 screen points wide whatever the zoom.
  const Point corner = canvas->displayedView().canvasPoint(
      frame.sheetPoint(dragged, {frame.width / 2, frame.height / 2}));
  EXPECT_EQ(pixel(corner), QColor(Qt::white));
}

}  // namespace
}  // namespace glimra
