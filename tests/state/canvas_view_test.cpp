// The canvas view's fit and zoom commands, which read the sheet and the selection of the state.
#include "state/canvas_view.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <limits>
#include <utility>

#include "state/screen_resolution.h"
#include "state_edit_fixture.h"

namespace glimra {
namespace {

struct CanvasViewTest : testing::StateEditFixture {
  // Bound while the fixture is constructed, so the base must have created the state by then. A
  // test that replaced the state would leave this reference dangling.
  CanvasView& view = state->canvasView();
};

TEST(CanvasViewZoom, IsClampedAndANaNIsTheLeast) {
  // Comparisons with NaN are false, so a plain std::clamp would hand NaN back; it needs a case of
  // its own to end at 0.1.
  const std::pair<double, double> cases[] = {{1, 1},
                                             {4.5, 4},
                                             {0.05, 0.1},
                                             {-3, 0.1},
                                             {std::numeric_limits<double>::quiet_NaN(), 0.1},
                                             {std::numeric_limits<double>::infinity(), 4}};
  for (const auto& [zoom, expected] : cases)
    EXPECT_EQ(CanvasView::clampedZoom(zoom), expected) << zoom;
}

TEST_F(CanvasViewTest, FitSheetFitsTheViewportLessItsBars) {
  view.setCanvasPanOffset({5, 5});
  view.fitSheet();
  // The height decides: 7 inches at 96 per inch make 672, and the bars leave 510 of the viewport's
  // height, giving a zoom of about 0.76.
  EXPECT_NEAR(view.zoom(), 510.0 / 672, 1e-12);
  EXPECT_EQ(view.canvasPanOffset(), (Size{0, 0}));

  view.canvasViewSize = {90, 700};
  view.fitSheet();
  EXPECT_EQ(view.zoom(), 0.1) << "a viewport too small for the bars fits at the least zoom";

  auto settings = state->sheetSettings();
  settings.mediaType = MediaType::custom;
  // A zero size would mean dividing by zero; counted as one point, the sheet asks for a huge zoom,
  // which is cut to 4.
  settings.customWidthInches = 0;
  settings.customHeightInches = 0;
  state->setSheetSettings(settings);
  EXPECT_EQ(state->sheetWidthPx(), 0);
  view.canvasViewSize = {800, 700};
  view.fitSheet();
  EXPECT_EQ(view.zoom(), 4) << "an empty sheet counts as one point";

  // The custom size is still 0 by 0 here, yet print-only media measures 4 by 6 inches, so the
  // custom fields do not affect it.
  settings.mediaType = MediaType::printOnly;
  state->setSheetSettings(settings);
  EXPECT_EQ(state->sheetWidthPx(), 384);
  EXPECT_EQ(state->sheetHeightPx(), 576);
}

TEST_F(CanvasViewTest, FitSelectionCentresTheSelectedBoxes) {
  state->setPlacements({makePlacement(p1, {200, 300}, {96, 48})});
  state->setSelection({p1});
  view.zoomToFitSelection();
  EXPECT_EQ(view.zoom(), 4);
  // The pan is the sheet's centre less the box's centre, times the zoom: (192 - 200) * 4 = -32 and
  // (336 - 300) * 4 = 144.
  EXPECT_EQ(view.canvasPanOffset(), (Size{-32, 144}));

  // Two boxes spanning x 0...400 and y 50...250, one of them rotated (ignored) and one of
  // no height.
  state->setPlacements(
      {makePlacement(p1, {50, 150}, {100, 200}), makePlacement(p2, {350, 100}, {100, 0})});
  state->rotatePlacement(p1, 0.7, nullptr);
  // The random ID matches no placement and must not disturb the bounds of the other two.
  state->setSelection({p1, p2, Uuid::random()});
  view.zoomToFitSelection();
  // The width decides, 1.6 against 2.7, and neither limit of the zoom comes into play.
  const double zoom = std::min(640.0 / 400, 540.0 / 200);
  EXPECT_DOUBLE_EQ(view.zoom(), zoom);
  EXPECT_DOUBLE_EQ(view.canvasPanOffset().width, (192 - 200) * zoom);
  EXPECT_DOUBLE_EQ(view.canvasPanOffset().height, (336 - 150) * zoom);

  state->setSelection({});
  view.setCanvasPanOffset({3, 3});
  view.zoomToFitSelection();
  EXPECT_NEAR(view.zoom(), 510.0 / 672, 1e-12) << "nothing selected fits the sheet";
  EXPECT_EQ(view.canvasPanOffset(), (Size{0, 0}));
}

TEST_F(CanvasViewTest, ActualSizeFollowsTheScreensResolution) {
  view.setCanvasPanOffset({3, 3});
  view.zoomToActualSize();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_DOUBLE_EQ(view.zoom(), std::clamp(screenPointsPerInch(screen) / 96, 0.1, 4.0));
  EXPECT_EQ(view.canvasPanOffset(), (Size{0, 0}));

  // A diagonal of 1100 points over 10 inches: 110 points per inch.
  EXPECT_NEAR(pointsPerInch({660, 880}, {152.4, 203.2}), 110, 1e-9);
  EXPECT_DOUBLE_EQ(pointsPerInch({1920, 1080}, {0, 300}), 96) << "no physical size";
  // The diagonal is 50 points over about 0.14 inch, which would give some 354 per inch without the
  // one-inch minimum.
  EXPECT_DOUBLE_EQ(pointsPerInch({30, 40}, {2.54, 2.54}), 50)
      << "a diagonal under an inch counts as one";
  EXPECT_DOUBLE_EQ(screenPointsPerInch(nullptr), 96);
}

}  // namespace
}  // namespace glimra
