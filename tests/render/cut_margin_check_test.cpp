/*
 * Checks validateCutMargins(), which returns nothing when the cut paths fit the sheet and
 * otherwise the message for the user. Fixture supplies a sticker with a single cut layer, the
 * table it is looked up in, and 10 mm placements given by their top-left corner. The tests move
 * such placements across the limits of the sheet, then vary the path, the media and the table.
 */
#include <gtest/gtest.h>

#include "render/cut_margin_check.h"

namespace glimra {
namespace {

using PrintJobRenderer::validateCutMargins;

// Sheet coordinates have 96 units to the inch, about 3.78 to the millimetre.
constexpr double kPointsPerMM = 96 / 25.4;

struct Fixture {
  Sticker sticker;
  std::unordered_map<Uuid, Sticker> stickers;

  explicit Fixture(CutPath path) {
    sticker.id = Uuid::random();
    sticker.name = "Fox";
    StickerCutLayer layer;
    layer.id = Uuid::random();
    layer.path = std::move(path);
    sticker.cutLayers = {layer};
    // The table holds a copy, so the layers must be set before this, and a later change to sticker
    // needs a new table.
    stickers = {{sticker.id, sticker}};
  }

  // A 10 mm square whose top-left corner is at (leftMM, topMM) on the sheet.
  Placement square(double leftMM, double topMM) const {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    placement.size = {10 * kPointsPerMM, 10 * kPointsPerMM};
    // position is the centre of the placement, hence half the side, 5 mm, on top of the corner.
    placement.position = {(leftMM + 5) * kPointsPerMM, (topMM + 5) * kPointsPerMM};
    return placement;
  }
};

std::string message(const std::string& digit) {
  return "Cut path for \"Fox\" is too close to the edge of the sheet. Move or resize the sticker "
         "so cuts fit within 2mm of the 4x" +
         digit + " sheet border.";
}

TEST(CutMargins, KeepsCutsTwoMillimetresFromTheSidesOnly) {
  const Fixture fixture(CutPath::unitRectangle());
  // The sheet is 4 by 7 inches, or 101.6 by 177.8 mm. At the sides 2 mm are kept, so cuts must lie
  // between 2 and 99.6 mm: left 89.6 puts the right side at 99.6, which already fails. Top and
  // bottom are limited by the sheet itself.
  const struct {
    double left, top;
    bool fits;
  } cases[] = {
      {1.99, 50, false},  {2.0001, 50, true},     // left edge
      {89.6, 50, false},  {89.59, 50, true},      // right edge at 99.6 and 99.59
      {50, 0, true},      {50, -0.01, false},     // top edge: no inset
      {50, 167.79, true}, {50, 167.8001, false},  // bottom edge at 177.8
  };
  for (const auto& c : cases) {
    const auto result =
        validateCutMargins({fixture.square(c.left, c.top)}, SheetSettings{}, fixture.stickers);
    EXPECT_EQ(result, c.fits ? std::nullopt : std::optional(message("7")))
        << c.left << ", " << c.top;
  }
}

TEST(CutMargins, AHandleOutsideFailsEvenWhenTheAnchorsFit) {
  // A curve bulging only slightly left of its anchors; its handle reaches far out.
  CutNode top{{0, 0}, std::nullopt, Point{-0.5, 0.3}};
  CutNode bottom{{0, 1}, Point{-0.5, 0.7}, std::nullopt};
  const Fixture fixture(CutPath{{Subpath{{top, bottom}, false}}});
  // The anchors sit at x = 5 mm; the handles at 0 mm.
  EXPECT_EQ(validateCutMargins({fixture.square(5, 50)}, SheetSettings{}, fixture.stickers),
            message("7"));
  // Moved 5 mm to the right, the handles sit at 10 - 5 = 5 mm, inside the margin.
  EXPECT_EQ(validateCutMargins({fixture.square(10, 50)}, SheetSettings{}, fixture.stickers),
            std::nullopt);
}

TEST(CutMargins, NamesTheSheetHeightByItsMedia) {
  const Fixture fixture(CutPath::unitRectangle());
  // A left side at 0 mm breaks the margin on each sheet below, so only the digit in the message
  // varies.
  const std::vector<Placement> outside{fixture.square(0, 50)};
  SheetSettings sheet;
  sheet.mediaType = MediaType::printOnly;
  EXPECT_EQ(validateCutMargins(outside, sheet, fixture.stickers), message("6"));
  sheet.mediaType = MediaType::custom;
  // The digit doesn't follow customHeightInches: a height of 8 inches still gives "6".
  sheet.customWidthInches = 5;
  sheet.customHeightInches = 8;
  EXPECT_EQ(validateCutMargins(outside, sheet, fixture.stickers), message("6"));
  sheet.customWidthInches = 4;
  sheet.customHeightInches = 7;
  EXPECT_EQ(validateCutMargins(outside, sheet, fixture.stickers), message("7"));
}

TEST(CutMargins, PassesOverHiddenPlacementsMissingStickersAndAnEmptyTable) {
  const Fixture fixture(CutPath::unitRectangle());
  Placement hidden = fixture.square(0, 50);
  hidden.visible = false;
  Placement orphan = fixture.square(0, 50);
  orphan.stickerID = Uuid::random();
  // The first two would both fail at 0 mm if they were checked. The third is checked and fits.
  EXPECT_EQ(validateCutMargins({hidden, orphan, fixture.square(50, 50)}, SheetSettings{},
                               fixture.stickers),
            std::nullopt);
  EXPECT_EQ(validateCutMargins({fixture.square(0, 50)}, SheetSettings{}, {}), std::nullopt);

  // The first offending placement names the message.
  Fixture other(CutPath::unitRectangle());
  other.sticker.name = "Owl";
  // Built anew because the constructor's table still has this sticker under the name "Fox".
  other.stickers = {{other.sticker.id, other.sticker}, {fixture.sticker.id, fixture.sticker}};
  Placement owl = other.square(0, 50);
  const auto result =
      validateCutMargins({owl, fixture.square(0, 50)}, SheetSettings{}, other.stickers);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->substr(0, 18), "Cut path for \"Owl\"");
}

}  // namespace
}  // namespace glimra
