/*
 * Checks what single edits do to the layers of a sticker: node deletion, handle drags, changes of
 * path or kind, union, reset, hiding and deleting. Much of it concerns side effects, such as a
 * merged outline that no longer fits its path, peel tabs tied to a hidden layer, or a path editing
 * session whose layer goes. Layers start with values that differ from the expected result, so what
 * a command keeps can be told from what it sets. Undo is then checked by comparing whole layers.
 */
#include "state/cut_layer_fixture.h"

namespace glimra::testing {
namespace {

struct EditsFixture : CutLayerFixture {};

// A shape left with fewer than three nodes goes whole, but one shape stays even if every one of
// them would fall below that.
TEST_F(EditsFixture, DeletingSelectedNodesKeepsThreeNodesAndTheLastSubpath) {
  struct Case {
    const char* what;
    std::set<NodeID> nodes;
    std::size_t subpathsLeft;
    std::size_t firstNodesLeft;
    // One ID given reads as a single point and several as points, even where a whole shape goes.
    const char* action;  // nullptr: nothing deleted, no step
  };
  // Five nodes in the first shape and four in the second, so the counts tell which of them was
  // touched.
  const CutPath five{{Subpath::fromPoints({{0, 0}, {1, 0}, {1, 1}, {0.5, 1.2}, {0, 1}}, true),
                      squareAt(2, 2, 1).subpaths.front()}};
  // IDs are counted, not looked up: 7 and 9 do not exist in the square, yet four less two is two
  // and the square goes. In the fourth case three of five and two of four would both leave two, so
  // the first shape is kept with all five nodes.
  const std::vector<Case> cases = {
      {"one node", {{0, 4}}, 2, 4, "Delete Point"},
      {"a subpath left with two goes whole", {{1, 0}, {1, 1}}, 1, 5, "Delete Points"},
      {"IDs past the end count", {{1, 7}, {1, 9}}, 1, 5, "Delete Points"},
      {"both would go: the first stays whole",
       {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}},
       1,
       5,
       "Delete Points"},
      {"subpaths out of range", {{5, 0}, {-1, 0}}, 2, 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    undo.removeAllActions();
    setUpSticker({makeLayer("Cut 1", five)});
    // Put there so that its clearing can be seen. It has to go when nodes are deleted, since the
    // indices shift, and to stay when nothing was.
    state->editSession().setSelectedCutPathNodeIndices({{0, 0}});
    state->deleteSelectedCutPathNodes(stickerID, c.nodes, &undo);
    EXPECT_EQ(layer(0).path.subpaths.size(), c.subpathsLeft);
    EXPECT_EQ(layer(0).path.subpaths[0].nodes.size(), c.firstNodesLeft);
    EXPECT_EQ(state->editSession().selectedCutPathNodeIndices().empty(), c.action != nullptr);
    EXPECT_EQ(undo.undoActionName(), c.action ? c.action : "");
  }
  setUpSticker({makeLayer("Cut 1", squareAt(0, 0, 1))});
  state->deleteSelectedCutPathNodes(stickerID, {{0, 0}, {0, 1}}, &undo);
  EXPECT_EQ(layer(0).path, squareAt(0, 0, 1)) << "the only subpath never goes";
}

TEST_F(EditsFixture, HandleDragsMirrorOnlyExistingHandlesAndMarkTheDocument) {
  // Node 1, at (1, 0), gets a handle on one side only, and node 2, at (1, 1), gets one on both.
  CutPath path = squareAt(0, 0, 1);
  path.subpaths[0].nodes[1].inHandle = Point{0.8, 0};
  path.subpaths[0].nodes[2].inHandle = Point{1, 0.8};
  path.subpaths[0].nodes[2].outHandle = Point{0.8, 1};
  setUpSticker({makeLayer("Cut 1", path)});

  // Mirroring is asked for, but node 1 has no handle on the other side and must not gain one.
  state->moveCutPathHandle(stickerID, {0, 1}, false, true, {0.7, 0.1});
  EXPECT_EQ(layer(0).path.subpaths[0].nodes[1].inHandle, (Point{0.7, 0.1}));
  EXPECT_FALSE(layer(0).path.subpaths[0].nodes[1].outHandle);
  // Unlike a node drag, a handle drag marks the document at once and waits for no commit.
  EXPECT_TRUE(state->documentModified());

  // The dragged handle lies (-0.1, 0.2) from the node at (1, 1). Its partner is set to the
  // opposite offset, (0.1, -0.2), which gives (1.1, 0.8).
  state->moveCutPathHandle(stickerID, {0, 2}, true, true, {0.9, 1.2});
  EXPECT_EQ(layer(0).path.subpaths[0].nodes[2].inHandle, (Point{1.1, 0.8}));
}

TEST_F(EditsFixture, WholePathChangesClearTheMergedOutlineUnlessNothingChanged) {
  StickerCutLayer merged = makeLayer("Cut 1", twoSquares());
  merged.mergeSingleOutline = true;
  merged.mergedOutlinePath = squareAt(0, 0, 1);
  setUpSticker({merged});
  // An equal path counts as no change, so the stored outline still fits and is kept.
  state->setActiveCutPath(stickerID, twoSquares());
  EXPECT_TRUE(layer(0).mergedOutlinePath);
  EXPECT_FALSE(state->documentModified());

  state->moveCutPathNode(stickerID, {0, 0}, {0.05, 0.05});
  EXPECT_TRUE(layer(0).mergedOutlinePath) << "a drag keeps the outline until it ends";
  EXPECT_FALSE(state->documentModified()) << "node drags mark the document at the commit";

  // Built from the original squares with one corner moved, so the whole path differs from the
  // stored one and the outline round it is out of date.
  CutPath moved = twoSquares();
  moved.subpaths[1].nodes[0].point = {0.55, 0.55};
  state->setActiveCutPath(stickerID, moved);
  EXPECT_FALSE(layer(0).mergedOutlinePath);
  EXPECT_TRUE(state->documentModified());
}

TEST_F(EditsFixture, KindChangesRenameByPositionAndFollowTheSingleOutline) {
  StickerCutLayer third = makeLayer("Outline", twoSquares(), StickerCutLayer::Kind::svg);
  third.mergeSingleOutline = true;
  third.mergedOutlinePath = squareAt(0, 0, 1);
  // The layer under test stands third, so the name it gets from its position, Cut 3, cannot be
  // mistaken for that of another layer.
  setUpSticker({makeLayer("A", squareAt(0, 0, 1)), makeLayer("B", squareAt(0, 0, 1)), third});
  state->selectCutLayer(third.id, stickerID);

  state->setCutLayerKind(stickerID, third.id, StickerCutLayer::Kind::svg);
  EXPECT_EQ(layer(2).name, "Outline") << "the same kind changes nothing";

  // A real change of kind drops the outline of the old source and starts a new trace, as the merge
  // is still on.
  state->setCutLayerKind(stickerID, third.id, StickerCutLayer::Kind::imageTrace);
  EXPECT_EQ(layer(2).name, "Cut 3");
  EXPECT_FALSE(layer(2).mergedOutlinePath);
  ASSERT_EQ(tracer.calls.size(), 1u) << "traced again";

  state->setCutLayerKind(stickerID, third.id, StickerCutLayer::Kind::ellipse);
  EXPECT_FALSE(layer(2).mergeSingleOutline);
  // The trace begun by the change before is still waiting. Completing it resumes its caller at
  // once, which must look at the merge switch again before it stores anything.
  tracer.complete(0, squareAt(0, 0, 0.5));
  EXPECT_FALSE(layer(2).mergedOutlinePath) << "the merge went off while it traced";
}

TEST_F(EditsFixture, UnionReplacesTheVisibleLayersWhereTheKeptOneStood) {
  std::vector<StickerCutLayer> layers;
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    layers.push_back(makeLayer(name, squareAt(0, 0, 1)));
  }
  // B and D are hidden, so the union takes A, C and E and leaves these two as they are.
  layers[1].visible = false;
  layers[3].visible = false;
  layers[2].perfCut = true;
  layers[2].cornerRadiusMM = 3;
  setUpSticker(layers);
  // The selected layer is the one kept: the united path goes under its ID, name and radius, while
  // its perforation is switched off.
  state->selectCutLayer(layers[2].id, stickerID);

  state->unionCutPaths(stickerID, squareAt(0.1, 0.1, 0.5), &undo);
  const auto& result = theSticker().cutLayers;
  ASSERT_EQ(result.size(), 3u);
  // C stood between B and D. With A and E gone the order is B, C, D, so the result is at index 1
  // and not at its old index 2.
  EXPECT_EQ(result[0], layers[1]);
  EXPECT_EQ(result[2], layers[3]);
  EXPECT_EQ(result[1].id, layers[2].id);
  EXPECT_EQ(result[1].name, "C");
  EXPECT_EQ(result[1].cornerRadiusMM, 3);
  EXPECT_FALSE(result[1].perfCut);
  EXPECT_EQ(result[1].kind, StickerCutLayer::Kind::imageTrace);
  EXPECT_TRUE(result[1].appliesCutMargin);

  // Selects a layer that the union removed, so the undo has to bring back the selection as well as
  // the layers.
  state->selectCutLayer(layers[0].id, stickerID);
  undo.undo();
  EXPECT_EQ(theSticker().cutLayers, layers);
  EXPECT_EQ(state->selectedCutLayerID(), layers[2].id);
}

TEST_F(EditsFixture, ResetNamesTheLayerByPositionAndKeepsItsRadius) {
  StickerCutLayer third = makeLayer("Traced", twoSquares());
  // Each field set here is one that the reset must either keep, as the radius, or clear, as the
  // margin and the merge.
  third.cornerRadiusMM = 2;
  third.cutMarginMM = 1;
  third.appliesCutMargin = true;
  third.mergeSingleOutline = true;
  third.mergedOutlinePath = squareAt(0, 0, 1);
  setUpSticker({makeLayer("A", squareAt(0, 0, 1)), makeLayer("B", squareAt(0, 0, 1)), third});
  state->selectCutLayer(third.id, stickerID);

  state->resetCutPath(stickerID, CutPath::unitEllipse(), "Reset to Ellipse", &undo);
  EXPECT_EQ(layer(2).name, "Cut 3");
  EXPECT_EQ(layer(2).kind, StickerCutLayer::Kind::ellipse);
  EXPECT_EQ(layer(2).cornerRadiusMM, 2);
  EXPECT_EQ(layer(2).cutMarginMM, 0);
  EXPECT_FALSE(layer(2).mergeSingleOutline);
  EXPECT_FALSE(layer(2).mergedOutlinePath);

  undo.undo();
  EXPECT_EQ(layer(2), third);
  EXPECT_EQ(undo.redoActionName(), "Reset to Ellipse");

  // The call names no kind, yet the layer ends up a rectangle here and an ellipse above.
  state->resetCutPath(stickerID, CutPath::unitRectangle(), "Reset to Rectangle", &undo);
  EXPECT_EQ(layer(2).kind, StickerCutLayer::Kind::rectangle);
}

TEST_F(EditsFixture, HidingAPerforatedLayerTakesItsPeelTabsUntilUndoneAndDeletionEndsPathEditing) {
  StickerCutLayer perforated = makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8));
  perforated.perfCut = true;
  const StickerCutLayer other = makeLayer("Cut 2", squareAt(0, 0, 1));
  setUpSticker({perforated, other});
  state->updatePlacements([&](std::vector<Placement>& list) {
    // The tab is tied to the perforated layer by its ID, which is what makes hiding that layer
    // take it away.
    list[0].peelTab = PeelTab{};
    list[0].peelTabLayerID = perforated.id;
  });
  state->setDocumentModified(false);
  // The layer is visible already.
  state->setCutLayerVisible(stickerID, perforated.id, true, &undo);
  EXPECT_FALSE(state->documentModified());
  EXPECT_FALSE(undo.canUndo()) << "no change, no step";

  state->setCutLayerVisible(stickerID, perforated.id, false, &undo);
  EXPECT_FALSE(state->placements()[0].peelTab);
  EXPECT_EQ(undo.undoActionName(), "Hide Cut Layer");
  // The undo shows the layer and puts its tab back; the redo hides it and takes it again.
  undo.undo();
  EXPECT_TRUE(layer(0).visible);
  EXPECT_TRUE(state->placements()[0].peelTab);
  EXPECT_EQ(state->placements()[0].peelTabLayerID, perforated.id);
  undo.redo();
  EXPECT_FALSE(layer(0).visible);
  EXPECT_FALSE(state->placements()[0].peelTab);
  // A new command, not an undo: it has no record of the tab that hiding took, so nothing comes
  // back.
  state->setCutLayerVisible(stickerID, perforated.id, true, &undo);
  EXPECT_FALSE(state->placements()[0].peelTab) << "showing it again brings no tab back";
  EXPECT_EQ(undo.undoActionName(), "Show Cut Layer");
  undo.undo();
  EXPECT_FALSE(layer(0).visible);

  state->selectCutLayer(other.id, stickerID);
  state->beginPathEditing(stickerID, placementID);
  state->editSession().setSelectedCutPathNodeIndices({{0, 0}});
  // Path editing is on the other layer, so this deletion must leave the session alone. It
  // registers no step, which matters for the undo at the end.
  state->deleteCutLayer(stickerID, perforated.id, nullptr);
  EXPECT_EQ(state->editSession().pathEditStickerID(), stickerID) << "another layer's deletion";
  // Now the layer being edited goes, and with it the session, the layer selection and the selected
  // nodes, none of which would have anything to refer to.
  state->deleteCutLayer(stickerID, other.id, &undo);
  EXPECT_FALSE(state->editSession().pathEditStickerID());
  EXPECT_FALSE(state->selectedCutLayerID());
  EXPECT_TRUE(state->editSession().selectedCutPathNodeIndices().empty());
  EXPECT_TRUE(theSticker().cutLayers.empty());

  undo.undo();
  // Just the one layer returns, because the perforated one was deleted without an undo manager.
  EXPECT_EQ(theSticker().cutLayers, std::vector<StickerCutLayer>{other});
  EXPECT_EQ(state->selectedCutLayerID(), other.id);
}

}  // namespace
}  // namespace glimra::testing
