#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "state/display_texts.h"
#include "state/screen_resolution.h"
#include "state_edit_fixture.h"

namespace glimra {
namespace {

using Fixture = testing::StateEditFixture;

TEST_F(Fixture, FitSheetFitsTheViewportLessItsBars) {
  state->setCanvasPanOffset({5, 5});
  state->fitSheet();
  EXPECT_NEAR(state->zoom(), 510.0 / 672, 1e-12);
  EXPECT_EQ(state->canvasPanOffset(), (Size{0, 0}));

  state->canvasViewSize = {90, 700};
  state->fitSheet();
  EXPECT_EQ(state->zoom(), 0.1) << "a viewport too small for the bars fits at the least zoom";

  auto settings = state->sheetSettings();
  settings.mediaType = MediaType::custom;
  settings.customWidthInches = 0;
  settings.customHeightInches = 0;
  state->setSheetSettings(settings);
  EXPECT_EQ(state->sheetWidthPx(), 0);
  state->canvasViewSize = {800, 700};
  state->fitSheet();
  EXPECT_EQ(state->zoom(), 4) << "an empty sheet counts as one point";

  settings.mediaType = MediaType::printOnly;
  state->setSheetSettings(settings);
  EXPECT_EQ(state->sheetWidthPx(), 384);
  EXPECT_EQ(state->sheetHeightPx(), 576);
}

TEST_F(Fixture, FitSelectionCentresTheSelectedBoxes) {
  state->setPlacements({makePlacement(p1, {200, 300}, {96, 48})});
  state->setSelection({p1});
  state->zoomToFitSelection();
  EXPECT_EQ(state->zoom(), 4);
  EXPECT_EQ(state->canvasPanOffset(), (Size{-32, 144}));

  // Two boxes spanning x 0...400 and y 50...250, one of them rotated (ignored) and one of
  // no height.
  state->setPlacements(
      {makePlacement(p1, {50, 150}, {100, 200}), makePlacement(p2, {350, 100}, {100, 0})});
  state->rotatePlacement(p1, 0.7, nullptr);
  state->setSelection({p1, p2, Uuid::random()});
  state->zoomToFitSelection();
  const double zoom = std::min(640.0 / 400, 540.0 / 200);
  EXPECT_DOUBLE_EQ(state->zoom(), zoom);
  EXPECT_DOUBLE_EQ(state->canvasPanOffset().width, (192 - 200) * zoom);
  EXPECT_DOUBLE_EQ(state->canvasPanOffset().height, (336 - 150) * zoom);

  state->setSelection({});
  state->setCanvasPanOffset({3, 3});
  state->zoomToFitSelection();
  EXPECT_NEAR(state->zoom(), 510.0 / 672, 1e-12) << "nothing selected fits the sheet";
  EXPECT_EQ(state->canvasPanOffset(), (Size{0, 0}));
}

TEST_F(Fixture, ActualSizeFollowsTheScreensResolution) {
  state->setCanvasPanOffset({3, 3});
  state->zoomToActualSize();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_DOUBLE_EQ(state->zoom(), std::clamp(screenPointsPerInch(screen) / 96, 0.1, 4.0));
  EXPECT_EQ(state->canvasPanOffset(), (Size{0, 0}));

  // A diagonal of 1100 points over 10 inches: 110 points per inch.
  EXPECT_NEAR(pointsPerInch({660, 880}, {152.4, 203.2}), 110, 1e-9);
  EXPECT_DOUBLE_EQ(pointsPerInch({1920, 1080}, {0, 300}), 96) << "no physical size";
  EXPECT_DOUBLE_EQ(pointsPerInch({30, 40}, {2.54, 2.54}), 50)
      << "a diagonal under an inch counts as one";
  EXPECT_DOUBLE_EQ(screenPointsPerInch(nullptr), 96);
}

TEST_F(Fixture, DocumentTitleDropsOnlyTheLastExtension) {
  EXPECT_EQ(state->documentTitle(), "Untitled");
  state->setDocumentURL(QStringLiteral("/home/me/Sheet.final.glimra"));
  EXPECT_EQ(state->documentTitle(), "Sheet.final");
}

TEST(DisplayTexts, CountsAndLabels) {
  EXPECT_EQ(deleteItemsLabel(1, true), "Delete 1 Sticker");
  EXPECT_EQ(deleteItemsLabel(2, false), "Delete 2 Images");
  EXPECT_EQ(deleteItemsLabel(0, true), "Delete 0 Stickers");
  EXPECT_EQ(duplicateItemsLabel(1, true), "Duplicate Sticker");
  EXPECT_EQ(duplicateItemsLabel(3, false), "Duplicate Images");
  EXPECT_EQ(itemCountText(3, false), "3 images");
  EXPECT_EQ(itemCountText(1, true), "1 sticker");
  EXPECT_EQ(knifePressureLabel(42.7), "KP 42 - range 1-100");
  EXPECT_EQ(knifePressureLabel(std::nan("")), "KP 0 - range 1-100");
  EXPECT_EQ(cutLayerSummaryText("SVG", 87, 1), "SVG - 87 pts");
  EXPECT_EQ(cutLayerSummaryText("Img Trace", 120, 3), "Img Trace - 120 pts - 3 shapes");
}

}  // namespace
}  // namespace glimra
