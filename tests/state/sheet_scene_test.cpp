/*
 * Checks that a `SheetScene` mirrors the state it was made from, refers to its large values
 * instead of copying them, and works out whether cuts are shown.
 */
#include <gtest/gtest.h>

#include "state_edit_fixture.h"

namespace glimra {
namespace {

struct SheetSceneFixture : ::testing::Test, testing::StateEditScene {};

TEST_F(SheetSceneFixture, ShowsTheStatesOwnValuesWithoutCopyingTheLargeOnes) {
  const Uuid otherSticker = Uuid::random();
  state->setSelectedCutLayerID(layerID);
  // This sticker is not in the library: the scene passes its identifier on unchanged, while
  // looking it up gives null.
  state->editSession().setPathEditStickerID(otherSticker);
  state->setShowBackground(false);
  state->setShowCutPreview(true);

  const SheetScene scene = state->sheetScene();
  EXPECT_EQ(scene.sticker(stickerID), state->sticker(stickerID));
  EXPECT_EQ(scene.sticker(otherSticker), nullptr);
  EXPECT_EQ(scene.selection, std::set<Uuid>{p2});
  EXPECT_EQ(scene.selectedCutLayerID, layerID);
  EXPECT_EQ(scene.pathEditStickerID, otherSticker);
  EXPECT_FALSE(scene.showBackground);
  EXPECT_TRUE(scene.showCutPreview);
  EXPECT_TRUE(scene.isCutPreviewVisible());

  // The large values are referred to, never copied: a scene is made for every drawing.
  EXPECT_EQ(&scene.placements, &state->placements());
  EXPECT_EQ(&scene.sheetSettings, &state->sheetSettings());
  EXPECT_EQ(&scene.selection, &state->selection());

  // The cut preview is still switched on from above, so the media type alone hides it. A fresh
  // scene is asked for, after the settings have changed.
  SheetSettings printOnly = state->sheetSettings();
  printOnly.mediaType = MediaType::printOnly;
  state->setSheetSettings(printOnly);
  EXPECT_FALSE(state->sheetScene().isCutPreviewVisible()) << "print-only media shows no cuts";
}

}  // namespace
}  // namespace glimra
