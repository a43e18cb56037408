/*
 * Checks the selection's handles from the arithmetic up to whole gestures. The first tests feed
 * drags to the pure resize and rotate functions; the fixture tests then run gestures through the
 * overlay, where a first "changed" call starts one and an "ended" call commits it as a single undo
 * step. The overlay shares the canvas state and the interaction with the test, which reads both to
 * see what a gesture shows and leaves behind. The frame tests cover where the handles sit and what
 * a point on the sheet grabs.
 */
#include "ui/canvas/selection_overlay.h"
#include "geometry/deferred_cut_resolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "canvas_state_fixture.h"
#include "platform/undo_manager.h"
#include "ui/canvas/selection_frame.h"

namespace glimra {
namespace {

using H = CanvasInteraction::ResizeHandle;
constexpr double kPi = std::numbers::pi;

double degrees(double d) {
  return d * kPi / 180;
}

// One drag of a box 100 x 50. The translation is in the sheet's axes, whatever the rotation, and
// so is the expected shift of the centre.
struct ResizeCase {
  const char* name;
  H handle;
  bool keep;
  Point translation;
  double rotation;
  Size size;
  Point centreShift;
};

TEST(SelectionOverlayGeometry, ResizeInThePlacementsOwnAxes) {
  const Point start{200, 300};
  // An edge moves the centre by half of what it adds: 30 more on the right is 15. With the lock,
  // the corner's drag asks for the factors 1.4 and 1.1 and the result takes 1.4, so 140 x 70. On
  // the box turned 90 degrees, a drag of 30 down the sheet is 30 along its own x axis, which
  // pushes the left edge in: 100 - 30 = 70.
  const ResizeCase cases[] = {
      {"right edge, free", H::right, false, {30, 0}, 0, {130, 50}, {15, 0}},
      {"corner with the aspect lock", H::bottomRight, true, {40, 5}, 0, {140, 70}, {20, 10}},
      {"the same corner with Alt", H::bottomRight, false, {40, 5}, 0, {140, 55}, {20, 2.5}},
      {"top edge with the lock scales both", H::top, true, {0, -25}, 0, {150, 75}, {0, -12.5}},
      {"left edge turned 90 degrees takes the vertical drag",
       H::left,
       false,
       {0, 30},
       kPi / 2,
       {70, 50},
       {0, 15}},
      {"locked shrink stops at the factor 0.2, then is raised",
       H::bottomRight,
       true,
       {-500, -500},
       0,
       {20, 20},
       {-40, -20}},
      {"free shrink holds 20 and slides with the pointer",
       H::right,
       false,
       {-200, 0},
       0,
       {20, 50},
       {-100, 0}},
      {"top-left corner, free", H::topLeft, false, {10, 10}, 0, {90, 40}, {5, 5}},
  };
  // At the minimum the size and the centre part ways. Locked, the factor 0.2 gives 20 x 10 and a
  // shift of (-40, -20); the height is raised to 20 afterwards without moving the centre again.
  // Free, the width stops at 20 while the centre still takes half of the whole drag, -100.
  for (const ResizeCase& c : cases) {
    const ResizeOutcome outcome =
        SelectionOverlay::resized(c.handle, c.keep, c.translation, start, {100, 50}, c.rotation);
    EXPECT_NEAR(outcome.size.width, c.size.width, 1e-9) << c.name;
    EXPECT_NEAR(outcome.size.height, c.size.height, 1e-9) << c.name;
    EXPECT_NEAR(outcome.position.x, start.x + c.centreShift.x, 1e-9) << c.name;
    EXPECT_NEAR(outcome.position.y, start.y + c.centreShift.y, 1e-9) << c.name;
  }
}

TEST(SelectionOverlayGeometry, TheOppositeCornerStaysOnATurnedPlacement) {
  const double rotation = degrees(30);
  const Point start{200, 200};
  // In the box's own axes this drag is about (16.7, -21.2), giving some 116.7 x 38.8. Both sides
  // stay above the minimum of 20, below which the opposite corner would no longer hold still.
  const ResizeOutcome outcome =
      SelectionOverlay::resized(H::bottomRight, false, {25, -10}, start, {100, 60}, rotation);
  // The top-left corner in the turned frame, before and after.
  const auto corner = [rotation](Point centre, Size size) {
    const Point local{-size.width / 2, -size.height / 2};
    return centre + Point{local.x * std::cos(rotation) - local.y * std::sin(rotation),
                          local.x * std::sin(rotation) + local.y * std::cos(rotation)};
  };
  const Point before = corner(start, {100, 60});
  const Point after = corner(outcome.position, outcome.size);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
}

TEST(SelectionOverlayGeometry, RotationFollowsThePointerAndShiftSnapsTo15Degrees) {
  const Point c{100, 100};
  struct Case {
    const char* name;
    double start;
    Point to;
    bool snap;
    double expected;
  } const cases[] = {
      {"a quarter turn clockwise", degrees(10), {100, 150}, false, degrees(100)},
      {"a small turn with Shift lands on 15, not 10 + 15 n",
       degrees(10),
       {100 + 50 * std::cos(degrees(3)), 100 + 50 * std::sin(degrees(3))},
       true,
       degrees(15)},
      {"35 degrees with Shift is 30",
       degrees(10),
       {100 + 50 * std::cos(degrees(25)), 100 + 50 * std::sin(degrees(25))},
       true,
       degrees(30)},
      {"beyond a full turn is kept", degrees(350), {100, 150}, false, degrees(440)},
  };
  // The grab is at (150, 100), angle 0, so the pointer's angle is the turn itself, clockwise as y
  // points down. Snapping is applied to the sum: 10 + 3 = 13 goes to 15, and 10 + 25 = 35 to 30.
  for (const Case& k : cases) {
    EXPECT_NEAR(SelectionOverlay::rotated(k.start, c, {150, 100}, k.to, k.snap), k.expected, 1e-9)
        << k.name;
  }
}

struct SelectionOverlayFixture : testing::CanvasStateFixture {
  CanvasInteraction interaction;
  // Members are built in the order they are declared: the overlay needs the interaction, and the
  // placement below needs its sticker's id.
  SelectionOverlay overlay{state, interaction};
  UndoManager undo;
  Uuid sticker = addSticker(std::nullopt, {testing::cutLayer(CutPath::unitRectangle())});
  Uuid placed = place(sticker, {200, 300}, {100, 50});

  void setUp(bool tab) {
    if (tab) {
      editPlacement(placed, [](Placement& p) { p.peelTab = PeelTab{true, 5, 3}; });
    }
    state.setLockAspectRatio(false);
    // Setting the sheet up may mark the document modified; cleared here, the flag tells only of
    // the gesture.
    state.setDocumentModified(false);
    state.setSelection({placed});
  }
};

TEST_F(SelectionOverlayFixture, AResizeSwitchesTheTabOffAndRegistersOneStep) {
  setUp(true);
  overlay.resizeChanged(placed, H::right, {0, 0}, false);
  overlay.resizeChanged(placed, H::right, {30, 0}, false);
  EXPECT_FALSE(placement(placed).peelTab->enabled) << "the tab is off while the user drags";
  EXPECT_EQ(interaction.fields().resizingID, placed);
  overlay.resizeEnded(&undo);
  EXPECT_EQ(placement(placed).size, (Size{130, 50}));
  EXPECT_EQ(placement(placed).peelTab, (PeelTab{true, 5, 3})) << "back, unchanged";
  EXPECT_FALSE(interaction.fields().resizingID);
  EXPECT_EQ(undo.undoActionName(), "Resize Sticker");
  // The drag moved the centre to x = 215 as well as widening the box, so one undo has to bring
  // back both.
  undo.undo();
  EXPECT_EQ(placement(placed).size, (Size{100, 50}));
  EXPECT_EQ(placement(placed).position, (Point{200, 300}));
  EXPECT_FALSE(undo.canUndo()) << "one step";
}

TEST_F(SelectionOverlayFixture, AClickOnAHandleChangesNothingAndRegistersNothing) {
  setUp(true);
  overlay.resizeChanged(placed, H::topLeft, {0, 0}, false);
  overlay.resizeEnded(&undo);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(state.documentModified());
  EXPECT_EQ(placement(placed).peelTab, (PeelTab{true, 5, 3}));

  // The grab point and the pointer are the same, a turn of 0, which must be treated like a resize
  // that went nowhere.
  overlay.rotateChanged(placed, {200, 250}, {200, 250});
  overlay.rotateEnded(&undo);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(state.documentModified());
}

TEST_F(SelectionOverlayFixture, TheTabComesBackWhenTheGestureEndsAnotherWay) {
  setUp(true);
  overlay.resizeChanged(placed, H::right, {30, 0}, false);
  state.setSelection({});
  // Given the selection after it was emptied, this ends the resize of a placement no longer in it.
  // The drag is committed, not thrown away, as the step's name below shows.
  overlay.endGesturesLeaving(state.selection(), &undo);
  EXPECT_FALSE(overlay.isResizing());
  EXPECT_EQ(placement(placed).peelTab, (PeelTab{true, 5, 3}));
  EXPECT_EQ(undo.undoActionName(), "Resize Sticker");

  // A second handle grabbed before the first was let go starts afresh from the real tab.
  state.setSelection({placed});
  overlay.resizeChanged(placed, H::right, {10, 0}, false);
  // The first drag has switched the tab off in the document. Were that taken as the tab to
  // restore, it would stay off for good.
  overlay.resizeChanged(placed, H::left, {10, 0}, false);
  // Without an undo manager no step is registered, but the tab must come back all the same.
  overlay.resizeEnded(nullptr);
  EXPECT_EQ(placement(placed).peelTab, (PeelTab{true, 5, 3}));
}

TEST_F(SelectionOverlayFixture, ARotationIsOneNamedStepOnAPrintOnlySheet) {
  setUp(false);
  setMedia(MediaType::printOnly);
  // From right of the centre (200, 300) to straight below it: a quarter turn clockwise.
  overlay.rotateChanged(placed, {250, 300}, {200, 350});
  EXPECT_NEAR(interaction.fields().rotateDelta, kPi / 2, 1e-9);
  overlay.rotateEnded(&undo);
  EXPECT_NEAR(placement(placed).rotation, kPi / 2, 1e-9);
  EXPECT_FALSE(interaction.fields().rotatingID);
  EXPECT_EQ(undo.undoActionName(), "Rotate Image");
  undo.undo();
  EXPECT_EQ(placement(placed).rotation, 0);
}

TEST(SelectionFrameTest, HugsTheCutLinesOrFallsBackToTheBox) {
  const Placement placement =
      testing::SheetFixture::makePlacement(Uuid::random(), {100, 100}, {96, 96});
  Sticker sticker;
  sticker.id = Uuid::random();
  StickerCutLayer inner = testing::cutLayer(testing::SheetFixture::square(0.25, 0.5));
  inner.cutMarginMM = 0;
  sticker.cutLayers = {inner};
  DeferredCutResolver cuts(nullptr);
  const SelectionFrame frame = SelectionFrame::of(placement, &sticker, cuts);
  // The square covers 0.25 to 0.5 of 96 points, that is 24 to 48. Its middle, 36, is 12 short of
  // the box's middle, 48.
  EXPECT_NEAR(frame.width, 24, 1e-9);
  EXPECT_NEAR(frame.height, 24, 1e-9);
  EXPECT_NEAR(frame.offset.x, -12, 1e-9) << "off the placement's centre";
  EXPECT_EQ(SelectionFrame::of(placement, nullptr, cuts), (SelectionFrame{96, 96, {0, 0}}));
  sticker.cutLayers.front().visible = false;
  EXPECT_EQ(SelectionFrame::of(placement, &sticker, cuts), (SelectionFrame{96, 96, {0, 0}}));
}

TEST(SelectionFrameTest, HandlesAndKnobKeepTheirScreenSizeWhenHit) {
  Placement placement = testing::SheetFixture::makePlacement(Uuid::random(), {200, 200}, {100, 50});
  placement.rotation = kPi / 2;
  DeferredCutResolver cuts(nullptr);
  // No sticker is ever found, so the frame is the bare box, 100 x 50.
  SelectionFrames frames([](const Uuid&) -> const Sticker* { return nullptr; }, cuts);
  const std::vector<Placement> selected{placement};
  // Turned a quarter clockwise, the right handle lies below the centre and the knob (26
  // screen points above the top edge) to its right.
  struct Case {
    double zoom;
    Point at;
    // An empty hit is a miss; a hit without a handle is the rotation knob.
    std::optional<SelectionHandleHit> hit;
  } const cases[] = {
      {2, {200, 250}, SelectionHandleHit{placement.id, H::right}},
      {2, {201.9, 251.9}, SelectionHandleHit{placement.id, H::right}},
      {2, {202.1, 250}, std::nullopt},  // handles are 4 sheet points at zoom 2
      {0.05, {200 + 30, 250 + 30}, SelectionHandleHit{placement.id, H::right}},  // as at 0.1
      {1, {200 - 25 - 26, 200}, std::nullopt},
      {1, {200 + 25 + 26, 200}, SelectionHandleHit{placement.id, std::nullopt}},
      {1, {175, 150}, SelectionHandleHit{placement.id, H::bottomLeft}},
  };
  // Handles reach 4 screen points each way, so 2 sheet points at zoom 2: 201.9 hits and 202.1
  // misses. At zoom 0.1 they reach 40, which takes in a point 30 off.
  for (const Case& c : cases) {
    EXPECT_EQ(selectionHandleAt(selected, frames, c.at, c.zoom), c.hit)
        << c.zoom << " " << c.at.x << "," << c.at.y;
  }
}

}  // namespace
}  // namespace glimra
