/*
 * Checks which default peel tab a newly placed sticker gets, and that a locked layout takes no
 * placement. The tests switch settings in defaults between calls on the same state, and each call
 * follows the values then in force. addSticker appends a placement that added() reads back, while
 * applyDefaultPeelTab changes a loose placement directly.
 */
#include <gtest/gtest.h>

#include "state_edit_fixture.h"

namespace glimra {
namespace {

struct AddStickerTest : testing::StateEditFixture {
  Uuid tabbedID = Uuid::random();
  Uuid tabLayerID = Uuid::random();

  AddStickerTest() {
    // A sticker with one perforated outline of a single shape: the layer a peel tab goes on.
    Sticker tabbed;
    tabbed.id = tabbedID;
    tabbed.name = "Tabbed";
    StickerCutLayer outline;
    outline.id = tabLayerID;
    outline.kind = StickerCutLayer::Kind::svg;
    outline.perfCut = true;
    outline.path = CutPath::unitRectangle();
    tabbed.cutLayers.push_back(outline);
    state->updateLibrary([&](auto& library) { library[0].stickers.push_back(tabbed); });
  }

  // Needs at least one placement. The reference is fetched anew after each add, as growing the
  // list may invalidate an older one.
  const Placement& added() const { return state->placements().back(); }
};

TEST_F(AddStickerTest, DefaultPeelTabRadiusFollowsTheShorterSide) {
  state->addSticker(tabbedID, {50, 50}, {96, 192}, &undo);
  EXPECT_FALSE(added().peelTab) << "off unless the user asks for it";

  defaults.setBool("defaultPeelTabEnabled", true);
  // The radius is 0.18 of the shorter side in millimetres, kept between 2 and 6. At 96 units to
  // 25.4 mm, 96 gives 4.572, 20 gives 0.95 and is raised to 2, and 300 gives 14.29 and is cut to
  // 6.
  const struct {
    Size size;
    double radius;
  } cases[] = {{{96, 192}, 4.572}, {{20, 20}, 2}, {{300, 300}, 6}};
  for (const auto& c : cases) {
    state->addSticker(tabbedID, {50, 50}, c.size, &undo);
    ASSERT_TRUE(added().peelTab);
    EXPECT_NEAR(added().peelTab->radiusMM, c.radius, 1e-9);
    EXPECT_EQ(added().peelTab->lateralOffsetMM, 0);
    EXPECT_TRUE(added().peelTab->enabled);
    EXPECT_EQ(added().peelTabLayerID, tabLayerID);
    EXPECT_EQ(state->selection(), std::set<Uuid>{added().id});
  }
  EXPECT_EQ(undo.undoActionName(), "Place Sticker");
}

TEST_F(AddStickerTest, ALayerOfSeveralShapesCarriesATabOnlyWithSingleOutlines) {
  defaults.setBool("defaultPeelTabEnabled", true);
  Placement placement = makePlacement(Uuid::random(), {10, 10});
  state->applyDefaultPeelTab(placement);
  EXPECT_FALSE(placement.peelTab);

  // The first call left the placement without a tab, so the same one can show what this setting
  // alone changes.
  defaults.setBool("defaultSingleOutline", true);
  state->applyDefaultPeelTab(placement);
  ASSERT_TRUE(placement.peelTab);
  EXPECT_EQ(placement.peelTabLayerID, layerID);

  Placement unknown = makePlacement(Uuid::random(), {10, 10});
  // Both settings are on by now, so only the sticker's absence from the library can keep the tab
  // away.
  unknown.stickerID = Uuid::random();
  state->applyDefaultPeelTab(unknown);
  EXPECT_FALSE(unknown.peelTab);
}

TEST_F(AddStickerTest, SingleOutlineReferenceIsTheLargerOfBoxAndOutline) {
  defaults.setBool("defaultSingleOutline", true);
  // A copy, so the outlines below can be edited without touching the library.
  Sticker sticker = *state->sticker(tabbedID);
  const Placement placement = makePlacement(Uuid::random(), {0, 0}, {96, 192});  // 25.4 x 50.8 mm
  // An outline twice the box reaches 50.8 x 101.6 mm.
  sticker.cutLayers[0].path.subpaths = {
      Subpath::fromPoints({{-0.5, -0.5}, {1.5, -0.5}, {1.5, 1.5}, {-0.5, 1.5}}, true)};
  EXPECT_NEAR(state->peelTabReferenceSizeMM(placement, sticker), 50.8, 1e-9);
  // A smaller outline leaves the box's shorter side.
  sticker.cutLayers[0].path =
      CutPath{{Subpath::fromPoints({{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}}, true)}};
  // This outline spans 0.2 of the box, 5.08 x 10.16 mm, so the box's 25.4 is larger.
  EXPECT_NEAR(state->peelTabReferenceSizeMM(placement, sticker), 25.4, 1e-9);
  // Only perforation layers count.
  sticker.cutLayers[0].perfCut = false;
  // The large outline returns, so that a result of 25.4 instead of 50.8 can come only from perfCut
  // being off.
  sticker.cutLayers[0].path.subpaths = {
      Subpath::fromPoints({{-0.5, -0.5}, {1.5, -0.5}, {1.5, 1.5}, {-0.5, 1.5}}, true)};
  EXPECT_NEAR(state->peelTabReferenceSizeMM(placement, sticker), 25.4, 1e-9);
}

TEST_F(AddStickerTest, NothingIsAddedWhileTheLayoutIsLocked) {
  defaults.setBool("defaultSingleOutline", true);
  state->setLayoutLocked(true);
  state->addSticker(stickerID, {50, 50}, {96, 96}, &undo);
  // The fixture's own three placements remain, and the refused add leaves no empty undo step.
  EXPECT_EQ(state->placements().size(), 3u);
  EXPECT_FALSE(undo.canUndo());
}

}  // namespace
}  // namespace glimra
