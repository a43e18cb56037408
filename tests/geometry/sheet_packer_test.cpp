/*
 * Checks the sticker packer through its public functions. Most tests build inputs with `item`,
 * pass them to `packStickers` and compare the outputs' order, origin, size and rotation; the
 * arguments after the inputs are whether turning is allowed, whether input order is kept, sheet
 * width, sheet height, gap and margin. Lengths are in units of 1/96 inch and angles in radians.
 * The last two tests cover the bounds of a turned box and the step from pack outputs to
 * placements, which relies on those bounds.
 */
#include "geometry/sheet_packer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace glimra {
namespace {

constexpr double kMargin = 9.448818897637796;  // 2.5 mm
constexpr double kDegree = std::numbers::pi / 180;

// Footprint, placement and cut bounds are all the same box here, so tests using this helper cannot
// tell them apart. The fresh random ID is what lets a test recognise an input's copies in the
// output.
PackInput item(Size footprint, std::int64_t quantity = 1, double rotation = 0) {
  PackInput input;
  input.stickerID = Uuid::random();
  input.footprintSize = footprint;
  input.placementSize = footprint;
  input.cutBounds = {0, 0, footprint.width, footprint.height};
  input.quantity = quantity;
  input.rotation = rotation;
  return input;
}

TEST(SheetPacker, FreeAreaIsTheSheetInsideTheMarginAndAnExactFitScoresZero) {
  // 4 x 7 in: the free area is 365.1023622047244 x 653.1023622047244; a footprint that
  // needs exactly that (with its gap) still fits, in the margin's corner.
  const double freeWidth = 384 - 2 * kMargin;
  const double freeHeight = 672 - 2 * kMargin;
  EXPECT_DOUBLE_EQ(freeWidth, 365.1023622047244);
  const auto outputs = packStickers({item({freeWidth - 2, freeHeight - 2}), item({1, 1})}, true,
                                    true, 384, 672, 2, kMargin);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].origin, (Point{kMargin, kMargin}));
  EXPECT_EQ(outputs[0].size, (Size{freeWidth - 2, freeHeight - 2}));

  // Two margins take about 18.9 from a width of 18, so the free width is negative and even a 1 x 1
  // item must be left out.
  EXPECT_TRUE(packStickers({item({1, 1})}, true, true, 18, 672, 2, kMargin).empty());
}

TEST(SheetPacker, OrdersByAreaUnlessKeepingTheOrderAndKeepsCopiesTogether) {
  const std::vector<PackInput> inputs{item({10, 10}), item({20, 20}), item({40, 10}, 3)};
  const auto sorted = packStickers(inputs, false, false, 384, 672, 2, kMargin);
  ASSERT_EQ(sorted.size(), 5u);
  // Areas are 100, 400 and 400. The tie between 20 x 20 and 40 x 10 keeps input order, and the
  // three copies do not count as 1200, which would put them first. The gap is not counted either:
  // 22 x 22 is less than 42 x 12.
  EXPECT_EQ(sorted[0].stickerID, inputs[1].stickerID);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(sorted[i].stickerID, inputs[2].stickerID);
  EXPECT_EQ(sorted[4].stickerID, inputs[0].stickerID);

  const auto kept = packStickers(inputs, false, true, 384, 672, 2, kMargin);
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_EQ(kept[0].stickerID, inputs[0].stickerID);
  EXPECT_EQ(kept[1].stickerID, inputs[1].stickerID);

  // A quantity below one still places one copy.
  EXPECT_EQ(packStickers({item({10, 10}, 0)}, false, false, 384, 672, 2, kMargin).size(), 1u);
}

TEST(SheetPacker, TiesGoToTheEarlierFreeRectangle) {
  // After the first square the free space is the strip on the right, then the one below;
  // both fit the second square with nothing to spare, and the right one comes first.
  const auto outputs = packStickers({item({50, 50}, 4)}, false, true, 100, 100, 0, 0);
  ASSERT_EQ(outputs.size(), 4u);
  EXPECT_EQ(outputs[0].origin, (Point{0, 0}));
  EXPECT_EQ(outputs[1].origin, (Point{50, 0}));
  EXPECT_EQ(outputs[2].origin, (Point{0, 50}));
  EXPECT_EQ(outputs[3].origin, (Point{50, 50}));
}

TEST(SheetPacker, TurnsOnlyWhenAllowedAndNeeded) {
  const struct {
    Size footprint;
    bool allowRotation;
    double rotationDegrees;
    bool placed;
    Size size;
    double packedDegrees;
  } cases[] = {
      {{200, 100}, false, 0, false, {}, 0},            // only fits turned
      {{200, 100}, true, 0, true, {100, 200}, 90},     // turned
      {{200, 100}, true, 300, true, {100, 200}, 30},   // turned past a full turn
      {{100, 100}, true, 270, true, {100, 100}, 270},  // a square is never turned
      {{100, 50}, true, -90, true, {100, 50}, 270},    // fits unturned: stays, normalised
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotationDegrees);
    const auto outputs = packStickers({item(c.footprint, 1, c.rotationDegrees * kDegree)},
                                      c.allowRotation, true, 150, 250, 0, 0);
    ASSERT_EQ(outputs.size(), c.placed ? 1u : 0u);
    if (!c.placed) continue;
    EXPECT_EQ(outputs[0].size, c.size);
    EXPECT_NEAR(outputs[0].rotation / kDegree, c.packedDegrees, 1e-9);
  }
}

TEST(SheetPacker, PlacedItemsNeverOverlapAndStayInsideTheMargin) {
  // The fixed seed repeats the same sizes on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> side(5 / 25.4 * 96, 40 / 25.4 * 96);
  std::vector<PackInput> inputs;
  // Sides run from 5 to 40 mm, and 300 such items hold far more area than the sheet, so many are
  // left out.
  for (int i = 0; i < 300; ++i) inputs.push_back(item({side(random), side(random)}));
  for (const bool keepOrder : {false, true}) {
    const auto outputs = packStickers(inputs, true, keepOrder, 384, 672, 2, kMargin);
    // Without a minimum count, an empty result would pass the loops below unchecked.
    ASSERT_GT(outputs.size(), 10u);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const PackOutput& a = outputs[i];
      EXPECT_GE(a.origin.x, kMargin);
      EXPECT_GE(a.origin.y, kMargin);
      // The gap is reserved after an item even at the right and bottom edges, hence the + 2.
      EXPECT_LE(a.origin.x + a.size.width + 2, 384 - kMargin + 1e-9);
      EXPECT_LE(a.origin.y + a.size.height + 2, 672 - kMargin + 1e-9);
      // Edges may differ in the last bit: positions are sums taken in different orders.
      for (std::size_t j = i + 1; j < outputs.size(); ++j) {
        const PackOutput& b = outputs[j];
        // Two boxes are clear of each other if a full gap separates them along at least one axis,
        // on either side.
        const bool apart = a.origin.x + a.size.width + 2 - 1e-9 <= b.origin.x ||
                           b.origin.x + b.size.width + 2 - 1e-9 <= a.origin.x ||
                           a.origin.y + a.size.height + 2 - 1e-9 <= b.origin.y ||
                           b.origin.y + b.size.height + 2 - 1e-9 <= a.origin.y;
        ASSERT_TRUE(apart) << i << " overlaps " << j;
      }
    }
  }
}

TEST(SheetPacker, RefusesItemsWithoutASensibleSize) {
  const double nan = std::nan("");
  const auto outputs =
      packStickers({item({nan, 10}), item({0, 0}, 1000000000000), item({-5, 5}), item({10, 10})},
                   true, false, 384, 672, 0, 0);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].size, (Size{10, 10}));
}

TEST(SheetPacker, RotatedBoundsTurnAboutTheBoxCentre) {
  EXPECT_NEAR(rotatedBounds({0, 0, 10, 20}, {10, 20}, 90 * kDegree).width, 20, 1e-9);
  EXPECT_NEAR(rotatedBounds({0, 0, 10, 20}, {10, 20}, 90 * kDegree).height, 10, 1e-9);
  // The result is measured from the box centre (5, 5). The rect spans -3 to 3 across and -2 to 2
  // down from there, and a quarter turn swaps the spans, giving the corner (-2, -3) and size 4 x
  // 6.
  const Rect r = rotatedBoundsRect({2, 3, 6, 4}, {10, 10}, 90 * kDegree);
  EXPECT_NEAR(r.x, -2, 1e-9);
  EXPECT_NEAR(r.y, -3, 1e-9);
  EXPECT_NEAR(r.width, 4, 1e-9);
  EXPECT_NEAR(r.height, 6, 1e-9);
}

TEST(SheetPacker, PlacementsPutTheTurnedCutOutlineAtTheOrigin) {
  PackOutput existing{Uuid::random(), Uuid::random(), {100, 100}, {6, 4},
                      {10, 10},       {2, 3, 6, 4},   0};
  PackOutput turned = existing;
  // Without an ID to carry over, the placement must be given a new one.
  turned.placementID.reset();
  turned.rotation = 90 * kDegree;
  const auto placements = placementsFromPackOutputs({existing, turned});
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[0].id, *existing.placementID);
  // The position is the placement's centre: unturned, the cut outline starts at (-3, -2) from it,
  // so putting that corner at (100, 100) puts the centre at (103, 102). Turned, the corner is (-2,
  // -3), giving (102, 103).
  EXPECT_EQ(placements[0].position, (Point{103, 102}));
  EXPECT_FALSE(placements[1].id.isNil());
  EXPECT_NE(placements[1].id, *existing.placementID);
  EXPECT_NEAR(placements[1].position.x, 102, 1e-9);
  EXPECT_NEAR(placements[1].position.y, 103, 1e-9);
  for (const Placement& p : placements) {
    // The size stays that of the unturned placement box, not of the cut outline.
    EXPECT_EQ(p.size, (Size{10, 10}));
    EXPECT_EQ(p.quantity, 1);
    EXPECT_TRUE(p.visible);
    EXPECT_FALSE(p.peelTab);
    EXPECT_FALSE(p.peelTabLayerID);
    EXPECT_EQ(p.rasterScale, 1);
  }
}

}  // namespace
}  // namespace glimra
