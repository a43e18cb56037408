/*
 * Runs the cut layer commands of the app state on a sticker with two layers, of which the first is
 * perforated and selected. A table takes the commands through do, undo, redo and a second undo,
 * comparing copies of the whole library, so a field that a step fails to bring back shows as a
 * difference. The other tests cover which layer the commands act on, how a layer selection is
 * remembered for a sticker, and how outline, radius and margin combine into the final cut. The
 * last ones bake that cut into the stored path and check the limits of margin and radius.
 */
#include <QSignalSpy>

#include "geometry/placement_cut_resolver.h"
#include "state/cut_layer_fixture.h"
#include "support/cut_clearance.h"
#include "support/thin_strokes.h"

namespace glimra::testing {
namespace {

// The first layer has two shapes, so a node command can lose a whole one and still leave a path.
// The second is there for the commands that address a layer by its ID or need one without a
// perforation.
struct CommandsFixture : CutLayerFixture {
  StickerCutLayer first = makeLayer("Cut 1", twoSquares());
  StickerCutLayer second =
      makeLayer("Cut 2", CutPath::unitRectangle(), StickerCutLayer::Kind::rectangle);

  void SetUp() override {
    first.perfCut = true;
    first.cutMarginMM = 1.5;
    // Copies of the layers go into the state, so their fields have to be set before this call. The
    // IDs are copied too, which is why first.id and second.id keep finding them.
    setUpSticker({first, second});
    state->selectCutLayer(first.id, stickerID);
  }
};

// The action is both the trace label and the exact undo name the command has to register.
struct CommandCase {
  const char* action;
  std::function<void(CommandsFixture&)> run;
};

TEST_F(CommandsFixture, EachCommandIsOneNamedUndoStepThatRedoes) {
  const std::vector<CommandCase> cases = {
      {"Edit Path",
       [](CommandsFixture& f) {
         // The two moves take no undo manager. Undo rests on this copy, taken before the first
         // move, so both drags end up in the one step that the commit registers.
         const CutPath before = f.layer(0).path;
         f.state->moveCutPathNode(f.stickerID, {0, 0}, {0.05, 0.05});
         f.state->moveCutPathNodes(f.stickerID, {{{1, 2}, {0.95, 0.95}}});
         f.state->commitCutPathEdit(f.stickerID, before, &f.undo);
       }},
      {"Toggle Smooth",
       [](CommandsFixture& f) {
         f.state->toggleNodeSmooth(f.stickerID, {0, 1}, &f.undo);
       }},
      {"Add Point",
       [](CommandsFixture& f) {
         f.state->insertCutPathNode(f.stickerID, {0, 3}, 0.5, &f.undo);
       }},
      {"Delete Point",
       [](CommandsFixture& f) {
         f.state->deleteCutPathNode(f.stickerID, {1, 0}, &f.undo);
       }},
      {"Delete Points",
       [](CommandsFixture& f) {
         // Two of the square's four nodes would leave two, too few for a shape, so the whole
         // second square goes.
         f.state->deleteSelectedCutPathNodes(f.stickerID, {{1, 0}, {1, 1}}, &f.undo);
       }},
      {"Smooth Path(s)", [](CommandsFixture& f) { f.state->smoothCutPaths(f.stickerID, &f.undo); }},
      {"Set Kiss-Cut",
       [](CommandsFixture& f) {
         // Each undo turns the perforation back on, and asks.
         f.alerts.alertAnswers = {{0, false}, {0, false}};
         f.state->setCutLayerPerfCut(false, f.stickerID, &f.undo);
       }},
      {"Set Perf-Cut",
       [](CommandsFixture& f) {
         // The first layer is perforated already, so switching it on there would change nothing.
         f.state->selectCutLayer(f.second.id, f.stickerID);
         // The second answer is only for a redo that would ask again.
         f.alerts.alertAnswers = {{0, false}, {0, false}};
         f.state->setCutLayerPerfCut(true, f.stickerID, &f.undo);
       }},
      {"Hide Cut Layer",
       [](CommandsFixture& f) {
         f.state->setCutLayerVisible(f.stickerID, f.second.id, false, &f.undo);
       }},
      {"Delete Cut Layer",
       [](CommandsFixture& f) { f.state->deleteCutLayer(f.stickerID, f.second.id, &f.undo); }},
      {"Change Cut Margin",
       [](CommandsFixture& f) {
         // The setter registers no step; the commit does, from the old value it is given. That 1.5
         // has to match the margin from SetUp, or the undo would not return to the library as it
         // was.
         f.state->setActiveCutLayerMargin(f.stickerID, 3);
         f.state->commitCutMargin(f.stickerID, 1.5, &f.undo);
       }},
      {"Change Corner Radius",
       [](CommandsFixture& f) {
         // Works as the margin does: the commit is told the radius from before the change, which
         // is 0 for this layer.
         f.state->setActiveCutLayerCornerRadius(f.stickerID, 2);
         f.state->commitCornerRadius(f.stickerID, 0, &f.undo);
       }},
      {"Union Cut Paths",
       [](CommandsFixture& f) { f.state->unionCutPaths(f.stickerID, squareAt(0, 0, 1), &f.undo); }},
      {"Reset to Ellipse",
       [](CommandsFixture& f) {
         f.state->resetCutPath(f.stickerID, CutPath::unitEllipse(), "Reset to Ellipse", &f.undo);
       }},
      {"Bake Path",
       [](CommandsFixture& f) { f.state->bakeCutPath(f.stickerID, 25.4, 25.4, &f.undo); }},
  };

  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.action);
    // Steps of the case before would otherwise still be on the stack, next to layers that the next
    // line replaces.
    undo.removeAllActions();
    setUpSticker({first, second});
    // Selected anew for each case, because the perforation case leaves the second layer selected.
    state->selectCutLayer(first.id, stickerID);
    // A copy, not a reference, so the changes that follow do not reach it.
    const auto before = state->library();

    c.run(*this);
    const auto after = state->library();
    // Without this a command that did nothing would pass the undo and redo comparisons below.
    EXPECT_NE(after, before);
    EXPECT_TRUE(state->documentModified()) << "the sticker is placed";
    EXPECT_EQ(undo.undoActionName(), c.action);

    undo.undo();
    EXPECT_EQ(state->library(), before);
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), c.action) << "Redo reads as the action undone";
    // Past the time in which an earlier answer of the knife-pressure warning stands.
    clock.advance(std::chrono::seconds(1));
    // Counted after the undo, which may itself ask: undoing Set Kiss-Cut turns the perforation on
    // again. Only questions put by the redo can make the two counts differ.
    const std::size_t asked = alerts.alerts.size();
    undo.redo();
    EXPECT_EQ(alerts.alerts.size(), asked) << "a redo asks nothing the command asked";
    EXPECT_EQ(state->library(), after);
    EXPECT_EQ(undo.undoActionName(), c.action);
    undo.undo();
    EXPECT_EQ(state->library(), before) << "a redone step undoes again";
  }
}

TEST_F(CommandsFixture, CommandsFindNothingWhenTheSelectedLayerBelongsToAnotherSticker) {
  const auto before = state->library();
  // Two random IDs make a selection that matches no layer of this sticker. Path editing, begun
  // next, must not swap it for a layer of its own choice.
  state->selectCutLayer(Uuid::random(), Uuid::random());
  state->beginPathEditing(stickerID, placementID);
  EXPECT_NE(state->selectedCutLayerID(), first.id) << "an existing selection stays";
  EXPECT_EQ(state->activeCutPath(theSticker()), first.path) << "the views fall back";

  // Each of these calls would alter the first layer if it fell back as the views do; the margin
  // would go from 1.5 to 4 and the perforation from on to off. An unchanged library therefore
  // shows that none of them did.
  state->setActiveCutLayerMargin(stickerID, 4);
  state->toggleNodeSmooth(stickerID, {0, 0}, &undo);
  state->smoothCutPaths(stickerID, &undo);
  state->resetCutPath(stickerID, CutPath::unitEllipse(), "Reset to Ellipse", &undo);
  state->bakeCutPath(stickerID, 10, 10, &undo);
  state->setCutLayerPerfCut(false, stickerID, &undo);
  EXPECT_EQ(state->library(), before);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(state->documentModified());
}

TEST_F(CommandsFixture, LayerSelectionIsRememberedPerStickerAndRestoredFromTheSheet) {
  const Uuid otherPlacement = Uuid::random();
  // The copy keeps its sticker ID, so both placements show the same sticker. Selecting the two
  // together still ends the layer selection, as the number of placements decides and not the
  // number of stickers.
  state->updatePlacements([&](std::vector<Placement>& list) {
    Placement copy = list.front();
    copy.id = otherPlacement;
    list.push_back(copy);
  });
  state->selectCutLayer(second.id, stickerID);
  state->setSelection({placementID});
  // Clears the current selection but not what is remembered for the sticker, so the sync has
  // something to restore.
  state->setSelectedCutLayerID(std::nullopt);
  state->syncCutLayerSelection();
  EXPECT_EQ(state->selectedCutLayerID(), second.id);

  state->setSelection({placementID, otherPlacement});
  state->syncCutLayerSelection();
  EXPECT_FALSE(state->selectedCutLayerID()) << "two placements name no one sticker";

  state->setSelection({});
  // With no placement selected, the sticker chosen in the library says whose remembered layer
  // comes back.
  state->setSelectedLibraryStickerID(stickerID);
  state->syncCutLayerSelection();
  EXPECT_EQ(state->selectedCutLayerID(), second.id);

  // Deleting leaves the remembered ID in place, as the last check of this test shows, so the sync
  // has to look whether the layer still exists.
  state->deleteCutLayer(stickerID, second.id, nullptr);
  state->syncCutLayerSelection();
  EXPECT_FALSE(state->selectedCutLayerID()) << "a deleted layer is not selected again";

  state->selectCutLayer(std::nullopt, stickerID);
  EXPECT_EQ(state->selectedCutLayerBySticker.at(stickerID), second.id) << "nothing forgets";
}

TEST_F(CommandsFixture, NodeSelectionSurvivesOnlyLayerChangesOfTheEditedSticker) {
  state->beginPathEditing(stickerID, placementID);
  // A node is named by shape and position, not by layer. After the switch to the second layer the
  // same pair addresses a node of that layer's path.
  state->editSession().setSelectedCutPathNodeIndices({{0, 1}});
  state->selectCutLayer(second.id, stickerID);
  EXPECT_EQ(state->editSession().selectedCutPathNodeIndices().size(), 1u);
  state->selectCutLayer(Uuid::random(), Uuid::random());
  EXPECT_TRUE(state->editSession().selectedCutPathNodeIndices().empty());
}

// The layer's final outline (single outline, rounding, margin) in the unit box, as the path
// editor and the placements' cuts work it out.
CutPath outlineOf(const StickerCutLayer& layer, double sideMM) {
  // Dereferenced without a check, so the layer passed in must be one that yields an outline. The
  // box is square, which keeps millimetres equal in both directions.
  return *PlacementCutResolver::layerOutline(layer, Size{sideMM, sideMM});
}

TEST_F(CommandsFixture, TheOutlineAppliesOutlineRadiusAndMarginAndIgnoresTinyValues) {
  Sticker sticker = theSticker();
  StickerCutLayer& shown = sticker.cutLayers.front();
  // Values this small count as zero. The comparison below is exact, so even a tiny growth or
  // rounding of the path would fail it.
  shown.cutMarginMM = 1e-10;
  shown.cornerRadiusMM = 1e-10;
  // The switch alone is not enough: until an outline is stored, the layer's own path is used.
  shown.mergeSingleOutline = true;
  EXPECT_EQ(outlineOf(shown, 20), shown.path) << "no merged outline yet";

  shown.mergedOutlinePath = squareAt(0, 0, 1);
  EXPECT_EQ(outlineOf(shown, 20), squareAt(0, 0, 1));

  // The square is 20 mm wide here, so moving its sides in by 10 mm already leaves nothing. Leaving
  // out the margin must not take the radius with it.
  shown.cutMarginMM = -50;  // shrinks every shape away: the margin is left out
  shown.cornerRadiusMM = 2;
  EXPECT_EQ(outlineOf(shown, 20), squareAt(0, 0, 1).roundingCorners(2, {20, 20}));

  // The local sticker is passed in, with the outline set above, while the state supplies the
  // selected layer's ID. The path counts two shapes and the merged outline that replaces it counts
  // one.
  const auto info = state->activeCutLayerInfo(sticker);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->subpathCount, 2u);
  EXPECT_EQ(info->effectiveSubpathCount, 1u);
  EXPECT_TRUE(info->canDelete);
}

// The extent of a path's anchors across a box `sideMM` wide.
double anchorWidthMM(const CutPath& path, double sideMM) {
  const Rect box = Rect::enclosing(path.allPoints());
  return box.width * sideMM;
}

TEST_F(CommandsFixture, TheOutlineAndTheBakeGrowItByTheMargin) {
  // The first layer's two squares span 0.1...0.9 of a 25.4 mm box; its 1.5 mm margin adds
  // as much on either side.
  constexpr double kSide = 25.4;
  // 0.8 of 25.4 mm is 20.32 mm, and 1.5 mm on both sides makes 23.32 mm.
  const double grown = 0.8 * kSide + 2 * first.cutMarginMM;

  EXPECT_NEAR(anchorWidthMM(outlineOf(theSticker().cutLayers.front(), kSide), kSide), grown, 0.01);

  // Nothing completes a tracer call in this test, so the bake has to be done when the call
  // returns.
  state->bakeCutPath(stickerID, kSide, kSide, &undo);
  EXPECT_EQ(layer(0).cutMarginMM, 0) << "the margin is now part of the path";
  EXPECT_NEAR(anchorWidthMM(layer(0).path, kSide), grown, 0.01);
}

using ThinStrokeBake = CutLayerFixture;

// Zero margin leaves no room between cut and artwork, so the rounding alone decides whether the
// cut stays clear. Each shape is baked with radii from 1 to 8 mm.
TEST_F(ThinStrokeBake, ABakedRadiusAtNoMarginNeverCutsAcrossAStroke) {
  for (const ThinStrokeShape& shape : thinStrokeShapes()) {
    const CutPath artwork = shape.path();
    const Size size = shape.size();
    for (int radius = 1; radius <= 8; ++radius) {
      const std::string where = shape.name + ", radius " + std::to_string(radius);
      StickerCutLayer traced = makeLayer("Cut 1", artwork);
      traced.cutMarginMM = 0;
      traced.cornerRadiusMM = radius;
      setUpSticker({traced});
      // The layer is made anew in each round and has a new ID, so the selection of the round
      // before does not fit it.
      state->selectCutLayer(traced.id, stickerID);
      state->bakeCutPath(stickerID, size.width, size.height, &undo);

      // The stored path alone is the cut now.
      EXPECT_EQ(layer(0).cornerRadiusMM, 0) << where;
      const CutPath& baked = layer(0).path;
      EXPECT_FALSE(measureCutClearance(artwork, baked, size).crossesItself) << where;
      EXPECT_FALSE(crossesArtwork(artwork, baked, size)) << where;
      // More than one shape would mean that the rounding had split the cut at a thin stroke.
      EXPECT_EQ(baked.subpaths.size(), 1u) << where;
    }
  }
}

TEST_F(CommandsFixture, MarginAndRadiusAreNormalised) {
  struct Case {
    double input;
    double margin;
    double radius;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Both values are rounded to tenths, halves away from zero, so 0.25 gives 0.3 and 0.04 gives 0.
  // The margin is then held within -10 and 10 and the radius within 0 and 50. A value that is not
  // a number ends at the upper limit.
  for (const Case& c : std::vector<Case>{{0.25, 0.3, 0.3},
                                         {-0.25, -0.3, 0},
                                         {0.04, 0, 0},
                                         {12, 10, 12},
                                         {-12, -10, 0},
                                         {-3, -3, 0},
                                         {60, 10, 50},
                                         {nan, 10, 50},
                                         {-std::numeric_limits<double>::infinity(), -10, 0}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(AppState::normalizedCutMarginMM(c.input), c.margin);
    EXPECT_EQ(AppState::normalizedCornerRadiusMM(c.input), c.radius);
  }

  // The input is normalised before it is compared with the stored value, so this is no change and
  // leaves no mark.
  state->setCutLayerMargin(stickerID, first.id, 1.54);
  EXPECT_FALSE(state->documentModified()) << "1.54 is the stored 1.5";
  // This setter takes the layer's ID, so it reaches the second layer although the first is
  // selected. The 70 is held to the limit of 50.
  state->setCutLayerCornerRadius(stickerID, second.id, 70);
  EXPECT_EQ(layer(1).cornerRadiusMM, 50);
  EXPECT_TRUE(state->documentModified());
}

}  // namespace
}  // namespace glimra::testing
