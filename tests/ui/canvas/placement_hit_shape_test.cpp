/*
 * Checks which clicks a placement answers to: its whole box, or only the cut outline when the
 * artwork is cropped to a custom one. One table of cases runs twice, first with the hit test
 * finding the crop for itself, then with a ready-made clip handed in, and both ways have to agree.
 */
#include "ui/canvas/placement_hit_shape.h"

#include <gtest/gtest.h>

#include "sheet_fixture.h"
#include "ui/canvas/raster_cover_clip_shape.h"

namespace glimra {
namespace {

TEST(PlacementHitShape, ACroppedStickerTakesClicksOnlyInsideItsOutline) {
  // Centred at (200, 200), the box runs from 150 to 250 each way. (154, 154) lies inside it but
  // about 65 from the centre, past the 50 that a circle fitting the box can reach.
  const Placement placement =
      testing::SheetFixture::makePlacement(Uuid::random(), {200, 200}, {100, 100});
  Sticker round;
  round.id = Uuid::random();
  StickerCutLayer circle = testing::cutLayer(testing::circlePath());
  circle.cutMarginMM = 0;
  round.cutLayers = {circle};
  round.cropRasterToCutLine = true;
  Sticker uncropped = round;
  uncropped.cropRasterToCutLine = false;
  Sticker unitOutline = round;
  unitOutline.cutLayers = {testing::cutLayer(CutPath::unitRectangle())};

  struct Case {
    const char* name;
    const Sticker* sticker;
    Point at;
    bool hit;
  } const cases[] = {
      {"inside the circle", &round, {200, 200}, true},
      {"a corner outside the circle", &round, {154, 154}, false},
      {"the same corner, not cropped", &uncropped, {154, 154}, true},
      {"cropped to the unit rectangle only", &unitOutline, {154, 154}, true},
      {"a missing sticker: the whole box", nullptr, {154, 154}, true},
      {"outside the box", &uncropped, {260, 200}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placementHit(placement, c.sticker, c.at), c.hit) << c.name;
  }
  EXPECT_FALSE(hitCropPaths(placement, &uncropped));

  // With the clip the canvas drew the artwork with, as it is; while that is being worked out,
  // the whole box.
  QPainterPath clip = RasterCoverClipShape{hitCropPaths(placement, &round)}.path(
      QRectF(0, 0, placement.size.width, placement.size.height));
  clip.setFillRule(Qt::WindingFill);
  // The round sticker's clip goes along with each case, the uncropped and missing stickers too.
  // Their corner must still hit, so the clip may count only for artwork cropped to a custom
  // outline.
  for (const Case& c : cases) {
    EXPECT_EQ(placementHit(placement, c.sticker, c.at, clip), c.hit) << c.name;
  }
  EXPECT_TRUE(placementHit(placement, &round, {154, 154}, std::nullopt));
  EXPECT_FALSE(placementHit(placement, &round, {260, 200}, std::nullopt));
}

}  // namespace
}  // namespace glimra
