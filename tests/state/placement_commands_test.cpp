/*
 * Runs the commands that work on placements (delete, duplicate, stack, scale, align, reorder, peel
 * tab) and follows them through undo and redo. Placements are kept bottom to top, and a position
 * is the centre of its box. The undo manager groups the steps of one event, so a test calls
 * endEvent() where it wants the next step undone by itself. Commands given nullptr for the undo
 * manager still make their change. An edit that is refused, such as a scale of NaN, registers
 * nothing to undo.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "state_edit_fixture.h"

namespace glimra {
namespace {

using Fixture = testing::StateEditFixture;
using Edge = AppState::AlignEdge;

// The undo puts the deleted ones on top in their old relative order: [p1, p2, p3] without p1 and
// p3 is [p2], and comes back as [p2, p1, p3].
TEST_F(Fixture, DeletingTheSelectionAndUndoingPutsItBackOnTopSelected) {
  state->setSelection({p1, p3});
  state->editSession().setPathEditStickerID(stickerID);
  state->editSession().setPathEditPlacementID(p1);
  state->deleteSelectedPlacements(&undo);
  EXPECT_EQ(order(), std::vector<Uuid>{p2});
  EXPECT_FALSE(state->editSession().pathEditStickerID()) << "its sticker's path editing ends";
  EXPECT_FALSE(state->editSession().pathEditPlacementID());
  EXPECT_EQ(undo.undoActionName(), "Delete 2 Stickers");

  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p2, p1, p3}));
  EXPECT_EQ(state->selection(), (std::set<Uuid>{p1, p3}));
  // The delete ended path editing, so it is set up anew to see that the redo ends it too.
  state->editSession().setPathEditStickerID(stickerID);
  state->editSession().setPathEditPlacementID(p1);
  state->editSession().setSelectedCutPathNodeIndices({NodeID{0, 1}});
  undo.redo();
  EXPECT_EQ(order(), std::vector<Uuid>{p2});
  EXPECT_TRUE(state->selection().empty());
  EXPECT_FALSE(state->editSession().pathEditStickerID())
      << "the redo deletes them again, editing and all";
  EXPECT_TRUE(state->editSession().selectedCutPathNodeIndices().empty());
}

TEST_F(Fixture, DeletingOtherStickersKeepsPathEditing) {
  auto other = makePlacement(Uuid::random(), {1, 1});
  other.stickerID = Uuid::random();
  state->updatePlacements([&](auto& placements) { placements.push_back(other); });
  state->editSession().setPathEditStickerID(stickerID);
  state->setSelection({other.id});
  state->deleteSelectedPlacements(nullptr);
  EXPECT_EQ(state->editSession().pathEditStickerID(), stickerID);
}

// The original lies at (200, 200), so the copy lies at (212, 212). Unlike a paste, a duplicate
// drops the quantity: 3 becomes 1. The peel tab and its layer are kept.
TEST_F(Fixture, DuplicateStartsFreshAndItsUndoSelectsTheOriginal) {
  state->updatePlacements([&](auto& placements) {
    placements[1].quantity = 3;
    placements[1].rasterScale = 2;
    placements[1].rasterOffsetX = 0.25;
    placements[1].peelTab = PeelTab{};
    placements[1].peelTabLayerID = layerID;
  });
  state->duplicateSelectedPlacements(&undo);
  const Placement& copy = state->placements().back();
  EXPECT_NE(copy.id, p2);
  EXPECT_EQ(copy.position, (Point{212, 212}));
  EXPECT_EQ(copy.quantity, 1);
  EXPECT_EQ(copy.rasterScale, 1);
  EXPECT_EQ(copy.rasterOffsetX, 0);
  EXPECT_EQ(copy.peelTab, PeelTab{});
  EXPECT_EQ(copy.peelTabLayerID, layerID);
  EXPECT_EQ(state->selection(), std::set<Uuid>{copy.id});
  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p2, p3}));
  EXPECT_EQ(state->selection(), std::set<Uuid>{p2});
}

// The undo of a stacking step moves the placement that was moved, not whatever the user has
// selected since.
TEST_F(Fixture, UndoOfMoveForwardActsOnTheMovedPlacement) {
  EXPECT_TRUE(state->canMoveForward());
  EXPECT_TRUE(state->canMoveBackward());
  state->moveForward(&undo);
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p3, p2}));
  EXPECT_FALSE(state->canMoveForward());

  state->setSelection({p3});
  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p2, p3}));
  state->setSelection({p1});
  undo.redo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p3, p2}));
  Fixture::endEvent();

  // Two steps back take [p1, p3, p2] over [p1, p2, p3] to [p2, p1, p3]; they share one event, so
  // one undo covers both.
  state->setSelection({p2});
  state->moveBackward(&undo);
  state->moveBackward(&undo);
  EXPECT_EQ(order(), (std::vector<Uuid>{p2, p1, p3}));
  state->setSelection({});
  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p3, p2})) << "both steps of the event undone";
}

TEST_F(Fixture, ImageScaleIsKeptWithinItsRange) {
  state->scaleImage(p1, 25, nullptr);
  EXPECT_EQ(placement(p1).rasterScale, 10);
  state->scaleImage(p1, 0.01, nullptr);
  EXPECT_EQ(placement(p1).rasterScale, 0.1);
  // NaN compares false with both limits, so a plain clamp would let it through; it has to be
  // refused.
  state->scaleImage(p1, std::nan(""), &undo);
  EXPECT_EQ(placement(p1).rasterScale, 0.1);
  EXPECT_FALSE(undo.canUndo());
}

TEST_F(Fixture, ResetAspectRatioKeepsTheAreaAndCentre) {
  state->setPlacementSize(p1, {100, 100}, nullptr);
  state->resetAspectRatio(p1, nullptr);
  // The sticker's image is twice as wide as high: the area 10000 gives sqrt(20000) = 141.421 by
  // sqrt(5000) = 70.711.
  EXPECT_NEAR(placement(p1).size.width, 141.421, 1e-3);
  EXPECT_NEAR(placement(p1).size.height, 70.711, 1e-3);
  EXPECT_EQ(placement(p1).position, (Point{100, 100}));

  // A tiny placement of a square image grows to one square point.
  QImage square(50, 50, QImage::Format_ARGB32);
  square.fill(Qt::blue);
  const QString squarePath = folder.filePath("square.png");
  square.save(squarePath);
  state->updateLibrary(
      [&](auto& library) { library[0].stickers[0].fileURL = squarePath.toStdString(); });
  state->setPlacementSize(p1, {0.5, 0.5}, nullptr);
  // At 1:1 the area of 0.25 would give 0.5 a side, which is raised to the least side of 1.
  state->resetAspectRatio(p1, nullptr);
  EXPECT_EQ(placement(p1).size, (Size{1, 1}));

  state->updateLibrary([&](auto& library) {
    library[0].stickers[0].fileURL = folder.filePath("missing.png").toStdString();
  });
  state->resetAspectRatio(p1, &undo);
  EXPECT_FALSE(undo.canUndo());
}

TEST_F(Fixture, AlignSelectionUsesUnrotatedBoxes) {
  // Left edges are 20 - 10 = 10 and 70 - 20 = 50; p2 moves to 10 + 20 = 30, half its unrotated
  // width from the edge.
  state->setPlacements({makePlacement(p1, {20, 100}, {20, 10}),
                        makePlacement(p2, {70, 300}, {40, 10}), makePlacement(p3, {500, 500})});
  state->rotatePlacement(p2, 1.2, nullptr);
  state->setSelection({p1, p2});
  state->alignSelection(Edge::left, &undo);
  EXPECT_EQ(placement(p1).position, (Point{20, 100}));
  EXPECT_EQ(placement(p2).position, (Point{30, 300}));
  EXPECT_EQ(placement(p3).position, (Point{500, 500}));
  undo.undo();
  EXPECT_EQ(placement(p2).position, (Point{70, 300}));

  state->alignSelection(Edge::centerH, nullptr);
  // The middle of the two centres, (20 + 70) / 2 = 45; the middle of the common box, 10 to 90,
  // would be 50.
  EXPECT_EQ(placement(p1).position.x, 45);
  EXPECT_EQ(placement(p2).position.x, 45);
  state->alignSelection(Edge::bottom, nullptr);
  // y grows downwards: the lowest edge is 300 + 5 = 305, which puts both centres at 300.
  EXPECT_EQ(placement(p1).position.y, 300);
  EXPECT_EQ(placement(p2).position.y, 300);
}

TEST_F(Fixture, AlignToSheetUsesTheSheetsSize) {
  state->setPlacementSize(p1, {100, 50}, nullptr);
  state->alignToSheet(p1, Edge::right, nullptr);
  // 384 - 100 / 2 = 334 for a sheet 384 wide; centred, half its height of 672 gives 336; at the
  // top, half the placement's 50 gives 25.
  EXPECT_EQ(placement(p1).position, (Point{334, 100}));
  state->alignToSheet(p1, Edge::centerV, nullptr);
  EXPECT_EQ(placement(p1).position, (Point{334, 336}));
  state->alignToSheet(p1, Edge::top, nullptr);
  EXPECT_EQ(placement(p1).position, (Point{334, 25}));
}

TEST_F(Fixture, ReorderingMovesLayerListRows) {
  // The list shows [p3, p2, p1]; row 2 (p1) to the front puts p1 on top.
  state->reorderPlacements({2}, 0, &undo);
  EXPECT_EQ(order(), (std::vector<Uuid>{p2, p3, p1}));
  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p2, p3}));
  undo.redo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p2, p3, p1}));
  undo.undo();

  // The target counts rows as they are before the move: 3 is behind the last one.
  state->reorderPlacements({0}, 3, nullptr);  // list [p2, p1, p3]
  EXPECT_EQ(order(), (std::vector<Uuid>{p3, p1, p2}));
  // Row 0 is p2 in the list [p2, p1, p3]; 7 is dropped and 99 is taken as the end, giving the list
  // [p1, p3, p2].
  state->reorderPlacements({0, 7}, 99, nullptr);  // rows outside the list are ignored
  EXPECT_EQ(order(), (std::vector<Uuid>{p2, p3, p1}));
}

TEST_F(Fixture, PeelTabWithoutTabStoresNoLayer) {
  state->setPeelTab(p1, PeelTab{true, 4, 1}, layerID, &undo);
  EXPECT_EQ(placement(p1).peelTabLayerID, layerID);
  Fixture::endEvent();
  state->setPeelTab(p1, PeelTab{true, 4, 1}, layerID, &undo);
  state->setPeelTab(p1, std::nullopt, layerID, &undo);
  EXPECT_FALSE(placement(p1).peelTab);
  EXPECT_FALSE(placement(p1).peelTabLayerID);
  undo.undo();
  EXPECT_EQ(placement(p1).peelTab, (PeelTab{true, 4, 1}));
  EXPECT_EQ(placement(p1).peelTabLayerID, layerID);
}

TEST_F(Fixture, UndoingARemovalWhileLockedDoesNothing) {
  state->removePlacement(p2, &undo);
  state->setLayoutLocked(true);
  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p3}));
  // The refused undo must leave no redo, which would remove a placement that never came back.
  EXPECT_FALSE(undo.canRedo());
}

}  // namespace
}  // namespace glimra
