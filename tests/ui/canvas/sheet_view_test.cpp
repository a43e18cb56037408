/*
 * Plays the pointer and key events of the sheet into `SheetView` by direct calls and reads the
 * outcome from the state, the edit session and the interaction, without showing a window. The view
 * turns each event into changes of the selection, the placements or the edited path, and path
 * editing takes precedence: while it runs, a marquee or a tap leaves the selection alone, and
 * Escape and Delete act on the path first. Marquee arithmetic is also tested on its own through
 * `marqueeSelection`, with no view involved.
 */
#include "ui/canvas/sheet_view.h"

#include <gtest/gtest.h>

#include "canvas_state_fixture.h"
#include "platform/undo_manager.h"
#include "ui/canvas/canvas_interaction.h"
#include "ui/canvas/marquee_selection.h"

namespace glimra {
namespace {

// Members are built in the order of declaration, so `interaction` has to stay above `sheet`, which
// receives it on construction.
struct SheetViewFixture : testing::CanvasStateFixture {
  CanvasInteraction interaction;
  SheetView sheet{state, interaction};
  UndoManager undo;
  Uuid sticker = addSticker(std::nullopt, {testing::cutLayer(CutPath::unitRectangle())});

  // Reports the halfway point first, as a real drag does, so the marquee has to grow from the same
  // start over two updates. `adding` goes in at the end alone, because that is when the selection
  // is settled.
  void drag(Point from, Point to, bool suspended = false, bool adding = false) {
    sheet.marqueeChanged(from, {(from.x + to.x) / 2, (from.y + to.y) / 2}, suspended);
    sheet.marqueeChanged(from, to, suspended);
    sheet.marqueeEnded(suspended, adding);
  }
};

// The rectangle covers 10 to 30 on both axes, with the near edges counted in and the far ones left
// out, so a centre at (10, 10) is hit and one at (30, 30) is not. Being hidden does not exclude a
// placement: the last case picks the invisible one at (20, 5). Without adding, the earlier
// selection is replaced, otherwise the two are merged.
TEST(MarqueeSelection, CentresInsideTheHalfOpenRectangle) {
  Placement a, b, c;
  a.id = Uuid::random();
  a.position = {10, 10};
  b.id = Uuid::random();
  b.position = {30, 30};  // on the far corner: outside
  c.id = Uuid::random();
  c.position = {20, 5};
  c.visible = false;
  const Rect rect{10, 10, 20, 20};
  EXPECT_EQ(marqueeSelection({}, {a, b, c}, rect, false), (std::set<Uuid>{a.id}));
  EXPECT_EQ(marqueeSelection({b.id}, {a, b, c}, rect, false), (std::set<Uuid>{a.id}));
  EXPECT_EQ(marqueeSelection({b.id}, {a, b, c}, rect, true), (std::set<Uuid>{a.id, b.id}));
  EXPECT_EQ(marqueeSelection({b.id}, {a, b, c}, Rect{0, 0, 40, 8}, false), (std::set<Uuid>{c.id}));
}

TEST_F(SheetViewFixture, MarqueeSelectsByCentresAndCtrlAdds) {
  const Uuid left = place(sticker, {50, 50}, {60, 60});
  const Uuid right = place(sticker, {200, 50}, {60, 60});
  const Uuid hiddenID = place(sticker, {50, 300}, {60, 60});
  editPlacement(hiddenID, [](Placement& p) { p.visible = false; });
  // Gives the marquee a library selection to clear, which is checked after the first drag.
  state.setSelectedLibraryStickerID(sticker);

  // Over the right one's frame but not its centre: only the left one.
  drag({10, 10}, {180, 100});
  EXPECT_EQ(state.selection(), (std::set<Uuid>{left}));
  EXPECT_FALSE(state.selectedLibraryStickerID());
  EXPECT_FALSE(interaction.marqueeRect());

  // Drawn from right to left, so the corners have to be put in order first: the area is x 0 to 190
  // and y 10 to 400. It reaches the hidden placement at (50, 300) but not the centre at x 200.
  drag({190, 10}, {0, 400}, false, true);
  EXPECT_EQ(state.selection(), (std::set<Uuid>{left, hiddenID}));
  drag({300, 10}, {190, 100}, false, true);
  EXPECT_EQ(state.selection(), (std::set<Uuid>{left, right, hiddenID}));

  // Suspended (Shift, pan mode, Space) it draws nothing and selects nothing.
  drag({0, 0}, {10, 10}, true);
  // This drag covers no centre and does not add, so if it were not suspended it would leave an
  // empty selection.
  EXPECT_EQ(state.selection().size(), 3u);
  EXPECT_FALSE(interaction.marqueeRect());

  // A placement drag or path editing keeps the marquee away.
  interaction.update([](CanvasInteraction::Fields& f) { f.dragID = Uuid::random(); });
  sheet.marqueeChanged({0, 0}, {500, 500}, false);
  EXPECT_FALSE(interaction.marqueeRect());
  // Clears the drag, so that path editing is the one thing left to hold back the next marquee.
  interaction.endDrag();
  state.editSession().setPathEditStickerID(sticker);
  drag({0, 0}, {10, 10});
  EXPECT_EQ(state.selection().size(), 3u);
}

TEST_F(SheetViewFixture, TapsAndEscape) {
  const Uuid one = place(sticker, {50, 50}, {60, 60});
  state.setSelection({one});
  // The argument suspends the tap, which then leaves the selection as it is.
  sheet.backgroundTapped(true);
  EXPECT_EQ(state.selection(), (std::set<Uuid>{one}));
  state.editSession().setPathEditStickerID(sticker);
  sheet.backgroundTapped(false);
  EXPECT_EQ(state.selection(), (std::set<Uuid>{one}));

  // Escape first ends path editing, keeping the selection, then empties the selection.
  state.editSession().setSelectedCutPathNodeIndices({NodeID{0, 1}});
  sheet.escapeKeyPressed();
  EXPECT_FALSE(state.editSession().pathEditStickerID());
  EXPECT_TRUE(state.editSession().selectedCutPathNodeIndices().empty());
  EXPECT_EQ(state.selection(), (std::set<Uuid>{one}));
  sheet.escapeKeyPressed();
  EXPECT_TRUE(state.selection().empty());

  state.setSelection({one});
  state.setSelectedLibraryStickerID(sticker);
  // The same call as during path editing above, but Escape has ended that, so now the tap clears
  // both the sheet's and the library's selection.
  sheet.backgroundTapped(false);
  EXPECT_TRUE(state.selection().empty());
  EXPECT_FALSE(state.selectedLibraryStickerID());
}

TEST_F(SheetViewFixture, DeleteRemovesTheSelectionOrTheSelectedPoints) {
  const Uuid one = place(sticker, {50, 50}, {60, 60});
  const Uuid two = place(sticker, {150, 50}, {60, 60});
  const Uuid kept = place(sticker, {250, 50}, {60, 60});
  state.setSelection({one, two});
  sheet.deleteKeyPressed(&undo);
  ASSERT_EQ(state.placements().size(), 1u);
  EXPECT_EQ(state.placements()[0].id, kept);
  // Lets pending events run before the undo name is read and the step is undone.
  QCoreApplication::processEvents();
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete 2 Stickers"));
  undo.undo();
  EXPECT_EQ(state.placements().size(), 3u);
  // One undo brought back both stickers and nothing is left to undo, so the deletion was recorded
  // as a single step.
  EXPECT_FALSE(undo.canUndo());

  // While a path is edited with points selected, Delete takes the points.
  state.setSelection({kept});
  state.beginPathEditing(sticker, kept);
  state.editSession().setSelectedCutPathNodeIndices({NodeID{0, 0}});
  // The placement was selected as well, so the unchanged count of 3 placements shows that points
  // come first. The unit rectangle has 4 nodes, and removing one leaves 3.
  sheet.deleteKeyPressed(&undo);
  EXPECT_EQ(state.placements().size(), 3u);
  EXPECT_EQ(state.activeCutPath(*state.sticker(sticker))->nodeCount(), 3u);
  // With no point selected it deletes nothing: the path and the placements stay.
  state.editSession().setSelectedCutPathNodeIndices({});
  sheet.deleteKeyPressed(&undo);
  EXPECT_EQ(state.placements().size(), 3u);
  EXPECT_EQ(state.activeCutPath(*state.sticker(sticker))->nodeCount(), 3u);
}

// `selectionChanged` tells whether it ended path editing: true the first time, false once there is
// nothing to end. The selection here is the very placement being edited, so even choosing that one
// closes the editor. The ids and the selected points are cleared together, leaving no point
// selected for a path that is no longer edited.
TEST_F(SheetViewFixture, AChangedSelectionEndsPathEditing) {
  const Uuid one = place(sticker, {50, 50}, {60, 60});
  state.beginPathEditing(sticker, one);
  state.editSession().setSelectedCutPathNodeIndices({NodeID{0, 2}});
  state.setSelection({one});
  EXPECT_TRUE(sheet.selectionChanged());
  EXPECT_FALSE(state.editSession().pathEditStickerID());
  EXPECT_FALSE(state.editSession().pathEditPlacementID());
  EXPECT_TRUE(state.editSession().selectedCutPathNodeIndices().empty());
  state.setSelection({});
  EXPECT_FALSE(sheet.selectionChanged());
}

}  // namespace
}  // namespace glimra
