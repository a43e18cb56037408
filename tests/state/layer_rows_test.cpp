/*
 * Checks the state's edits of a sticker's cut layer and of the rows on the sheet, and what a
 * single undo or redo brings back. Joining shapes into one outline ends later than the call that
 * starts it, so those tests start a merge, let the event loop run and only then look at the layer,
 * sometimes after changing or destroying what the merge was meant for. The fixture supplies the
 * state, the undo manager and a sheet with p1, p2 and p3 from bottom to top.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "state_edit_fixture.h"
#include "support/event_wait.h"

namespace glimra {
namespace {

using Fixture = testing::StateEditFixture;

constexpr int kTraceTimeoutMs = 10000;

// Waits for the merge started by the single-outline switch: it changes the library twice
// when it completes.
bool waitForMerge(QSignalSpy& libraryChanges) {
  // Changes already recorded count, so the spy must exist before the merge is started. The time
  // limit holds for one change at a time, so two may take almost 20 s in all.
  while (libraryChanges.count() < 2) {
    if (!libraryChanges.wait(kTraceTimeoutMs)) return false;
  }
  return true;
}

TEST_F(Fixture, SingleOutlineJoinsTheShapesAndUndoRestoresTheLayer) {
  const StickerCutLayer before = layer();
  state->setSelectedCutLayerID(layerID);
  state->editSession().setSelectedCutPathNodeIndices({NodeID{0, 1}});
  QSignalSpy libraryChanges(state.get(), &AppState::libraryChanged);

  state->setSingleOutline(true, stickerID, std::nullopt, &undo);
  EXPECT_FALSE(layer().mergeSingleOutline) << "the layer stays as it is until the trace ends";
  EXPECT_FALSE(undo.canUndo());
  ASSERT_TRUE(waitForMerge(libraryChanges));

  EXPECT_TRUE(layer().mergeSingleOutline);
  ASSERT_TRUE(layer().mergedOutlinePath);
  EXPECT_EQ(layer().mergedOutlinePath->subpaths.size(), 1u) << "one outline round both squares";
  const Rect box = layer().mergedOutlinePath->bounds({1, 1});
  // Adding 0.5 moves the bounds from the centre to a 0 to 1 scale: minX must lie below -0.35 and
  // maxX above 0.35, so the outline is wider than 0.7 of the unit width.
  EXPECT_LT(box.minX() + 0.5, 0.15);
  EXPECT_GT(box.maxX() + 0.5, 0.85);
  EXPECT_TRUE(state->editSession().selectedCutPathNodeIndices().empty());
  EXPECT_TRUE(state->documentModified()) << "the sticker is placed";
  EXPECT_EQ(undo.undoActionName(), "Single Outline");
  const StickerCutLayer merged = layer();

  // Cleared first, so that the selection seen after the undo can only come from the undo.
  state->setSelectedCutLayerID(std::nullopt);
  undo.undo();
  EXPECT_EQ(layer(), before);
  EXPECT_EQ(state->selectedCutLayerID(), layerID);
  undo.redo();
  EXPECT_EQ(layer(), merged);

  // Off clears the merged outline at once.
  testing::StateEditScene::endEvent();
  // The ended event gives this step an undo of its own; one undo must lead back to the merged
  // layer and not to the two squares.
  state->setSingleOutline(false, stickerID, layerID, &undo);
  EXPECT_FALSE(layer().mergeSingleOutline);
  EXPECT_FALSE(layer().mergedOutlinePath);
  undo.undo();
  EXPECT_EQ(layer(), merged);
}

TEST_F(Fixture, SingleOutlineRefusesLayersItCannotJoin) {
  // Edits pile up on the one layer: the last case still has the imageTrace kind from the case
  // before it, now with two shapes, so the foreign selection is what differs.
  const auto tryOn = [&](const std::function<void(StickerCutLayer&)>& change,
                         std::optional<Uuid> selected) {
    state->updateLibrary([&](auto& library) { change(library[0].stickers[0].cutLayers[0]); });
    state->setSelectedCutLayerID(selected);
    state->setSingleOutline(true, stickerID, std::nullopt, &undo);
  };
  QSignalSpy libraryChanges(state.get(), &AppState::libraryChanged);
  tryOn([](StickerCutLayer& l) { l.kind = StickerCutLayer::Kind::rectangle; }, std::nullopt);
  tryOn([](StickerCutLayer& l) { l.kind = StickerCutLayer::Kind::ellipse; }, std::nullopt);
  tryOn(
      [](StickerCutLayer& l) {
        l.kind = StickerCutLayer::Kind::imageTrace;
        l.path = CutPath::unitRectangle();
      },
      std::nullopt);
  tryOn([](StickerCutLayer& l) { l.path = testing::StateEditScene::twoSquares(); },
        Uuid::random());  // the selected layer belongs to another sticker
  state->setSingleOutline(true, Uuid::random(), layerID, &undo);
  // One change for each of the four tryOn edits; the last call names an unknown sticker and edits
  // nothing first.
  EXPECT_EQ(libraryChanges.count(), 4) << "only the test's own edits";
  EXPECT_FALSE(libraryChanges.wait(300)) << "no merge was started";
  EXPECT_FALSE(layer().mergeSingleOutline);
  EXPECT_FALSE(undo.canUndo());
}

TEST_F(Fixture, AMergeWhoseLayerWentAwayIsDropped) {
  QSignalSpy libraryChanges(state.get(), &AppState::libraryChanged);
  state->setSingleOutline(true, stickerID, layerID, &undo);
  // The call and this edit run without a turn of the event loop between them, so the merge can
  // only land after the layer is gone.
  state->updateLibrary([](auto& library) { library[0].stickers[0].cutLayers.clear(); });
  EXPECT_FALSE(libraryChanges.wait(2000));
  EXPECT_EQ(libraryChanges.count(), 1);
  EXPECT_FALSE(undo.canUndo());

  // The state itself may go away while its merge runs.
  state->updateLibrary(
      [&](auto& library) { library[0].stickers[0] = makeSticker(stickerID, "Art", imagePath); });
  state->setSingleOutline(true, stickerID, layerID, &undo);
  state.reset();
  // Watches the undo manager, which outlives the state: a merge landing late would show by
  // registering an action.
  QSignalSpy quiet(&undo, &UndoManager::changed);
  EXPECT_FALSE(quiet.wait(2000));
}

TEST_F(Fixture, AMergeOfShapesDeletedWhileItTracedIsDropped) {
  state->setSelectedCutLayerID(layerID);
  state->setSingleOutline(true, stickerID, layerID, &undo);
  // One of the two shapes goes before the trace is back.
  state->deleteSelectedCutPathNodes(stickerID, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, &undo);
  const StickerCutLayer oneShape = layer();
  ASSERT_EQ(oneShape.path.subpaths.size(), 1u);
  // A dropped merge sends no library change to wait for, so the end of the state's work is awaited
  // instead.
  ASSERT_TRUE(QTest::qWaitFor([this] { return state->documentWorkUnderWay() == 0; },
                              testing::kEventWaitCapMs));
  EXPECT_EQ(layer(), oneShape) << "an outline round both shapes is not the cut of one";
  EXPECT_EQ(undo.undoActionName(), "Delete Points");
}

TEST_F(Fixture, PlacingWithDefaultSingleOutlineMergesTheFirstLayer) {
  defaults.setBool("defaultSingleOutline", true);
  QSignalSpy libraryChanges(state.get(), &AppState::libraryChanged);
  state->addSticker(stickerID, {50, 50}, {96, 96}, &undo);
  EXPECT_EQ(state->placements().size(), 4u);
  ASSERT_TRUE(waitForMerge(libraryChanges));
  EXPECT_TRUE(layer().mergeSingleOutline);
}

TEST_F(Fixture, CropToCutLineChangesTheFirstGroupsCopyOnly) {
  StickerGroup second;
  second.id = Uuid::random();
  second.name = "Second";
  second.stickers.push_back(makeSticker(stickerID, "Twin", std::nullopt));
  state->updateLibrary([&](auto& library) { library.push_back(second); });
  state->setCropToCutLine(true, stickerID, &undo);
  // Both groups hold a sticker with the same ID; the edit stops at the first match.
  EXPECT_TRUE(state->library()[0].stickers[0].cropRasterToCutLine);
  EXPECT_FALSE(state->library()[1].stickers[0].cropRasterToCutLine);

  // An unplaced sticker's edit does not modify the document.
  const Uuid loose = Uuid::random();
  state->updateLibrary([&](auto& library) {
    library[0].stickers.push_back(makeSticker(loose, "Loose", std::nullopt));
  });
  state->setDocumentModified(false);
  state->setCropToCutLine(true, loose, nullptr);
  EXPECT_FALSE(state->documentModified());
}

TEST_F(Fixture, HidingAndDeletingRows) {
  EXPECT_TRUE(state->hasVisiblePlacements());
  for (const auto& id : {p1, p2, p3}) state->setPlacementVisible(id, false, nullptr);
  EXPECT_FALSE(state->hasVisiblePlacements());
  state->setPlacements({});
  EXPECT_FALSE(state->hasVisiblePlacements());
}

TEST_F(Fixture, UndoingARowDeletePutsItBackAtItsIndexOrTheEnd) {
  state->setSelection({p2, p3});
  state->deletePlacement(p2, &undo);
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p3}));
  EXPECT_EQ(state->selection(), std::set<Uuid>{p3});
  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p2, p3}));
  EXPECT_EQ(state->selection(), (std::set<Uuid>{p2, p3}));
  undo.redo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p3}));
  undo.undo();

  state->deletePlacement(p3, &undo);
  // p3 stood at index 2, but the list now has one row, so the undo puts it at index 1.
  state->setPlacements({placement(p1)});
  undo.undo();
  EXPECT_EQ(order(), (std::vector<Uuid>{p1, p3})) << "the list got shorter: at its end";
}

}  // namespace
}  // namespace glimra
