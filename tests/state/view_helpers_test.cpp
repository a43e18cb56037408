/*
 * Pins the exact wording that users read: the title taken from a document's path, and labels built
 * from counts, kinds and measurements.
 */
#include <gtest/gtest.h>

#include "state/display_texts.h"
#include "state_edit_fixture.h"

namespace glimra {
namespace {

using Fixture = testing::StateEditFixture;

TEST_F(Fixture, DocumentTitleDropsOnlyTheLastExtension) {
  EXPECT_EQ(state->documentTitle(), "Untitled");
  state->setDocumentURL(QStringLiteral("/home/me/Sheet.final.glimra"));
  EXPECT_EQ(state->documentTitle(), "Sheet.final");
}

TEST(DisplayTexts, CountsAndLabels) {
  EXPECT_EQ(deleteItemsLabel(1, true), "Delete 1 Sticker");
  EXPECT_EQ(deleteItemsLabel(2, false), "Delete 2 Images");
  // Zero takes the plural; only a count of 1 is singular.
  EXPECT_EQ(deleteItemsLabel(0, true), "Delete 0 Stickers");
  EXPECT_EQ(duplicateItemsLabel(1, true), "Duplicate Sticker");
  EXPECT_EQ(duplicateItemsLabel(3, false), "Duplicate Images");
  EXPECT_EQ(itemCountText(3, false), "3 images");
  EXPECT_EQ(itemCountText(1, true), "1 sticker");
  // The fraction is dropped, not rounded, which would give 43.
  EXPECT_EQ(knifePressureLabel(42.7), "KP 42 - range 1-100");
  EXPECT_EQ(knifePressureLabel(std::nan("")), "KP 0 - range 1-100");
  // A single shape adds no count; three do, as the next case shows.
  EXPECT_EQ(cutLayerSummaryText("SVG", 87, 1), "SVG - 87 pts");
  EXPECT_EQ(cutLayerSummaryText("Img Trace", 120, 3), "Img Trace - 120 pts - 3 shapes");
}

}  // namespace
}  // namespace glimra
