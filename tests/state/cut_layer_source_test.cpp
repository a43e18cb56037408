/*
 * Checks the change of a cut layer's source, which sets kind, path, name and margin in one undo
 * step, and the lifting of peel tabs during a margin drag. A source change is compared as a whole
 * layer before and after undo and redo. The drag tests put four placements on the sheet that
 * differ in tab or sticker, suspend the tabs, and compare the full list of tabs once they are
 * restored.
 */
#include <gtest/gtest.h>

#include "state/cut_layer_fixture.h"

namespace glimra::testing {
namespace {

using Kind = StickerCutLayer::Kind;

struct SourceFixture : CutLayerFixture {};

// A layer whose every field a source change touches differs from what the change sets.
StickerCutLayer handEditedLayer() {
  StickerCutLayer layer = makeLayer("My outline", twoSquares(), Kind::svg);
  layer.appliesCutMargin = true;
  layer.cutMarginMM = 2.5;
  layer.cornerRadiusMM = 1.5;
  layer.perfCut = true;
  return layer;
}

TEST_F(SourceFixture, EachSourceChangeIsOneStepThatRestoresTheWholeLayerAndRedoes) {
  struct Case {
    Kind kind;
    CutPath path;
    bool appliesMargin;
    // Empty keeps the margin the layer has, while 0.0 sets it to zero.
    std::optional<double> margin;
    const char* name;
  };
  const std::vector<Case> cases{
      {Kind::imageTrace, squareAt(0.2, 0.2, 0.5), true, std::nullopt, "Image Trace"},
      {Kind::svg, squareAt(0.3, 0.3, 0.4), false, 0.0, "Edit Path"},
      {Kind::rectangle, CutPath::unitRectangle(), false, 0.0, "Reset to Rectangle"},
      {Kind::ellipse, CutPath::unitEllipse(), false, 0.0, "Reset to Ellipse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StickerCutLayer first = makeLayer("A", squareAt(0, 0, 1));
    StickerCutLayer edited = handEditedLayer();
    // The edited layer is an svg one, so for that case it starts as a trace. Otherwise the change
    // of kind could not be seen.
    if (c.kind == Kind::svg) edited.kind = Kind::imageTrace;
    setUpSticker({first, edited});
    // Leaves an empty stack, so when one undo has emptied it again the source change was a single
    // step.
    undo.removeAllActions();

    state->changeCutLayerSource(stickerID, edited.id, c.kind, c.path, c.appliesMargin, c.margin,
                                c.name, &undo);
    // A copy, because the undo changes the layer in the state and the redo is compared with this.
    const StickerCutLayer changed = layer(1);
    EXPECT_EQ(changed.kind, c.kind);
    EXPECT_EQ(changed.path, c.path);
    EXPECT_EQ(changed.appliesCutMargin, c.appliesMargin);
    // 2.5 is the margin of the edited layer, which the image trace keeps.
    EXPECT_EQ(changed.cutMarginMM, c.margin.value_or(2.5));
    // The name comes from the position, index 1, whatever the new kind is.
    EXPECT_EQ(changed.name, "Cut 2");
    EXPECT_EQ(changed.cornerRadiusMM, 1.5);
    EXPECT_TRUE(changed.perfCut);
    EXPECT_TRUE(state->documentModified());
    EXPECT_EQ(undo.undoActionName(), c.name);

    undo.undo();
    EXPECT_EQ(layer(1), edited) << "path, kind, name, margin and its switch all come back";
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), c.name);
    undo.redo();
    EXPECT_EQ(layer(1), changed);
    undo.undo();
    EXPECT_EQ(layer(1), edited);
  }
}

TEST_F(SourceFixture, ASourceChangeThatChangesNothingOrFindsNoLayerRegistersNothing) {
  // Already has the kind, path, margin and switch asked for below, and the name its position would
  // give it, so no field is left to change.
  const StickerCutLayer only = makeLayer("Cut 1", CutPath::unitRectangle(), Kind::rectangle);
  setUpSticker({only});
  state->changeCutLayerSource(stickerID, only.id, Kind::rectangle, CutPath::unitRectangle(), false,
                              0.0, "Reset to Rectangle", &undo);
  // The values do differ here, but no layer has this ID.
  state->changeCutLayerSource(stickerID, Uuid::random(), Kind::svg, twoSquares(), false, 0.0,
                              "Edit Path", &undo);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(layer(0), only);
}

// The margin drag: tabs of the sticker's placements come off while it lasts and come back,
// unchanged and without an undo step, however it ends.
struct MarginDragFixture : CutLayerFixture {
  StickerCutLayer carrier = makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8));
  Uuid second = Uuid::random();
  Uuid third = Uuid::random();
  Uuid otherSticker = Uuid::random();
  // Unusual values, so a restore that put back a default tab would fail the comparison.
  PeelTab tab{true, 4.5, -12};

  void SetUp() override {
    carrier.perfCut = true;
    setUpSticker({carrier});
    state->updatePlacements([&](std::vector<Placement>& list) {
      list[0].peelTab = tab;
      list[0].peelTabLayerID = carrier.id;
      // Copied after the tab was set, so each copy below starts with it and changes just what sets
      // it apart.
      Placement plain = list[0];
      plain.id = second;
      plain.peelTab.reset();
      plain.peelTabLayerID.reset();
      Placement disabled = list[0];
      disabled.id = third;
      // Switched off before any drag; the restore must not switch it on.
      disabled.peelTab = PeelTab{false, 3, 0};
      Placement foreign = list[0];
      foreign.id = Uuid::random();
      foreign.stickerID = otherSticker;
      // Inserted after the last copy, as growing the list may move its elements. The order gives
      // the indices used below: 0 the enabled tab, 1 none, 2 disabled, 3 another sticker's.
      list.insert(list.end(), {plain, disabled, foreign});
    });
    state->setDocumentModified(false);
  }

  // Follows the order of the sheet, with an empty entry for a placement without a tab, so two
  // lists can be compared by index.
  std::vector<std::optional<PeelTab>> tabs() const {
    std::vector<std::optional<PeelTab>> result;
    for (const Placement& placement : state->placements()) result.push_back(placement.peelTab);
    return result;
  }
};

TEST_F(MarginDragFixture, SuspendLiftsOnlyTheStickersEnabledTabsAndRestorePutsThemBack) {
  const auto before = tabs();
  state->editSession().suspendPeelTabsForMarginDrag(stickerID);
  const auto during = tabs();
  ASSERT_TRUE(during[0]);
  // The tab is switched off, not removed, so its radius and its layer stay on the placement
  // through the drag.
  EXPECT_FALSE(during[0]->enabled);
  EXPECT_EQ(during[0]->radiusMM, 4.5);
  EXPECT_EQ(state->placements()[0].peelTabLayerID, carrier.id);
  EXPECT_EQ(during[1], before[1]);
  EXPECT_EQ(during[2], before[2]) << "a disabled tab is left alone";
  EXPECT_EQ(during[3], before[3]) << "another sticker's tab is left alone";
  // Just the tab that was switched off is recorded, which is how the restore knows to leave the
  // disabled one as it is.
  EXPECT_EQ(state->editSession().marginDragDisabledPeelTabs().size(), 1u);

  // A second drag start while the first holds tabs takes nothing more.
  state->editSession().suspendPeelTabsForMarginDrag(otherSticker);
  EXPECT_EQ(tabs()[3], before[3]);

  state->editSession().restorePeelTabsAfterMarginDrag();
  EXPECT_EQ(tabs(), before);
  EXPECT_EQ(state->placements()[0].peelTabLayerID, carrier.id);
  EXPECT_TRUE(state->editSession().marginDragDisabledPeelTabs().empty());
  // The first restore emptied the record, so there is nothing left to put back.
  state->editSession().restorePeelTabsAfterMarginDrag();
  EXPECT_EQ(tabs(), before) << "restoring twice changes nothing";
}

TEST_F(MarginDragFixture, ReplacingTheDocumentEndsASuspension) {
  state->editSession().suspendPeelTabsForMarginDrag(stickerID);
  state->resetToNewDocument(&undo);
  // A record left behind would name placements that the new document does not have.
  EXPECT_TRUE(state->editSession().marginDragDisabledPeelTabs().empty());
  EXPECT_TRUE(state->placements().empty());
}

}  // namespace
}  // namespace glimra::testing
