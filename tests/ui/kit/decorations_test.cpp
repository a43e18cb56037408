/*
 * Checks the decorations by the numbers behind them where it can, and by the pixels they leave in
 * a QImage where it must. Ramp, dot grid and brand rule hand out their colours and positions as
 * plain values, so these can be compared without painting. The animated grid runs on a virtual
 * clock, which lets a pause of 30 seconds or a whole hour pass at once and shows which timers are
 * still pending. Glass and shadows are painted into images; for shadows, the shared QPixmapCache
 * is cleared at set points to tell cached results from fresh ones.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>

#include "support/virtual_clock.h"
#include "ui/kit/brand_rule_view.h"
#include "ui/kit/cmy_dot_grid_background.h"
#include "ui/kit/cmy_ramp.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/soft_shadow.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;

// Allows for rounding, as blended stops are computed values. The text says which case failed,
// because a failure is reported at these lines and not at the caller's.
void expectStop(const RampStop& actual, const RampStop& expected, const char* what) {
  EXPECT_NEAR(actual.red, expected.red, 1e-9) << what;
  EXPECT_NEAR(actual.green, expected.green, 1e-9) << what;
  EXPECT_NEAR(actual.blue, expected.blue, 1e-9) << what;
}

TEST(CmyRamp, RunsOnceRoundTheClosedRampPerUnit) {
  const auto& stops = cmyPalette();
  for (double t : {0.0, 1.0, 2.0, -1.0}) expectStop(cmyRampStop(t), stops[0], "whole number");
  // The ramp has 12 equal steps, so t is multiplied by 12: 0.5 gives stop 6, while -0.25 wraps to
  // 0.75 and gives stop 9.
  expectStop(cmyRampStop(0.5), stops[6], "half");
  expectStop(cmyRampStop(-0.25), stops[9], "negative wraps");
  // 1 / 24 is half a step, so each channel is the mean of stops 0 and 1. Red is only halved
  // because stop 0 has none.
  expectStop(cmyRampStop(1.0 / 24),
             {stops[1].red / 2, (stops[0].green + stops[1].green) / 2,
              (stops[0].blue + stops[1].blue) / 2},
             "between stops 0 and 1");
  // Just below a whole number, the colour meets the start again without a jump.
  expectStop(cmyRampStop(std::nextafter(1.0, 0.0)), stops[12], "end of cycle");
  // Drawn gamma-encoded: linear 0.667 and 0.922 are sRGB 213 and 246.
  const QColor start = cmyRampColor(0.0);
  EXPECT_EQ(start.red(), 0);
  EXPECT_EQ(start.green(), 213);
  EXPECT_EQ(start.blue(), 246);
}

TEST(CmyDotGrid, LaysDotsFromTheOriginOffset) {
  const DotGridConfig canvas = DotGridConfig::canvas();
  std::vector<std::pair<QPointF, double>> dots;
  canvas.forEachDot(QSizeF(40, 30),
                    [&](QPointF centre, double ramp) { dots.emplace_back(centre, ramp); });
  // Columns at -4, 16, 36; rows at -4, 16.
  ASSERT_EQ(dots.size(), 6u);
  // Dots come column by column, top to bottom. A row adds 0.01 to the ramp and a column 0.03, so
  // the last dot, in column 2 and row 1, has 0.07.
  EXPECT_EQ(dots[0].first, QPointF(-4, -4));
  EXPECT_DOUBLE_EQ(dots[0].second, 0.0);
  EXPECT_EQ(dots[1].first, QPointF(-4, 16));
  EXPECT_DOUBLE_EQ(dots[1].second, 0.01);
  EXPECT_EQ(dots[5].first, QPointF(36, 16));
  EXPECT_DOUBLE_EQ(dots[5].second, 0.01 + 2 * 0.03);

  int count = 0;
  canvas.forEachDot(QSizeF(-4, 100), [&](QPointF, double) { ++count; });
  DotGridConfig flat = canvas;
  // A step of 0 would never move on to the next dot, so it has to give no dots instead of looping
  // for ever.
  flat.step = 0;
  flat.forEachDot(QSizeF(100, 100), [&](QPointF, double) { ++count; });
  EXPECT_EQ(count, 0);

  EXPECT_DOUBLE_EQ(canvas.dotDiameter(Appearance::light), 2.4);
  EXPECT_DOUBLE_EQ(canvas.dotDiameter(Appearance::dark), 2.0);
  // A fixed dot of the canvas grid repeats its colours every 1 / 0.18 s.
  EXPECT_NEAR(rampTimeAt(978307200000 + 5556, 0.18), 1.0, 1e-3);
}

TEST(CmyDotGrid, FreezesAfterItsPauseAndRestartsWhenShownAgain) {
  // Declared before the grid and so destroyed after it: the grid has its clock for as long as it
  // lives.
  testing::VirtualClock clock;
  CMYDotGridBackground grid(DotGridConfig::canvas(), nullptr, clock);
  grid.resize(100, 100);
  grid.show();
  EXPECT_FALSE(grid.isPaused());
  EXPECT_TRUE(grid.isAnimating());

  // One second short of the pause it still runs; the next second reaches exactly 30 and freezes
  // it.
  clock.advance(29s);
  EXPECT_FALSE(grid.isPaused());
  clock.advance(1s);
  EXPECT_TRUE(grid.isPaused());
  EXPECT_FALSE(grid.isAnimating());
  const double frozen = grid.frozenT();
  EXPECT_GT(frozen, 0);
  // While paused, the grid keeps giving the moment at which it froze, so a repaint shows the same
  // colours.
  EXPECT_EQ(grid.currentT(), frozen);

  grid.hide();
  grid.show();
  EXPECT_FALSE(grid.isPaused());
  // Showing it again clears the frozen moment and starts a new wait.
  EXPECT_EQ(grid.frozenT(), 0);
  EXPECT_TRUE(grid.isAnimating());

  // Hidden before the wait ends, it freezes at once.
  grid.hide();
  EXPECT_TRUE(grid.isPaused());
  // The wait is cancelled on hiding. A timer left over could freeze the grid too early after it is
  // next shown.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(CmyDotGrid, NeverFreezesWithoutAPause) {
  testing::VirtualClock clock;
  CMYDotGridBackground grid(DotGridConfig::printProgress(), nullptr, clock);
  grid.show();
  clock.advance(3600s);
  EXPECT_FALSE(grid.isPaused());
  EXPECT_TRUE(grid.isAnimating());
  // No timer is pending at all, so the grid is not merely waiting for a later pause.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(CmyDotGrid, ClicksReachTheWidgetBehind) {
  testing::VirtualClock clock;
  QWidget window;
  window.resize(120, 80);
  auto* button = new QPushButton("behind", &window);
  button->setGeometry(0, 0, 120, 80);
  // Made after the button, the grid is stacked above it over the same area, so childAt would find
  // the grid if it took mouse events.
  auto* grid = new CMYDotGridBackground(DotGridConfig::canvas(), &window, clock);
  grid->setGeometry(0, 0, 120, 80);
  window.show();
  // Qt delivers a press to the topmost widget under the pointer that takes mouse events.
  EXPECT_EQ(window.childAt(60, 40), button);
}

TEST(BrandRule, GivesTheLeftoverWidthToTheFirstSegment) {
  const auto segments = BrandRuleView::segments(300, false);
  // The other two segments are fixed at 72 and 36, which leaves 300 - 108 = 192. In a rule 50 wide
  // the rest would be -58, and it is held at 0.
  EXPECT_EQ(segments[0].width, 192);
  EXPECT_EQ(segments[1].x, 192);
  EXPECT_EQ(segments[1].width, 72);
  EXPECT_EQ(segments[2].x, 264);
  EXPECT_EQ(segments[2].width, 36);
  EXPECT_EQ(segments[0].color, Color::cmyMagenta());
  EXPECT_EQ(segments[2].color, Color::cmyYellow());
  const auto reversed = BrandRuleView::segments(300, true);
  // Not a mirror image: yellow comes to the front, and magenta moves only from first to second
  // place.
  EXPECT_EQ(reversed[0].color, Color::cmyYellow());
  EXPECT_EQ(reversed[1].color, Color::cmyMagenta());
  EXPECT_EQ(reversed[2].color, Color::cmyCyan());
  // Too narrow a rule squeezes only the flexible segment.
  EXPECT_EQ(BrandRuleView::segments(50, false)[0].width, 0);
}

TEST(Glass, KeepsContentAndBorderInsideTheShape) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const GlassShape shape = GlassShape::chrome(QRectF(10, 10, 20, 20), 0);
  // The content covers the whole image on purpose, so any colour outside the shape would mean that
  // it was not clipped.
  paintGlass(painter, shape, Appearance::dark,
             [](QPainter& p) { p.fillRect(QRectF(0, 0, 40, 40), Qt::red); });
  painter.end();
  // Radius 0 gives square corners: the content fills them; outside stays untouched.
  EXPECT_EQ(QColor(image.pixel(10, 10)).red(), QColor(image.pixel(20, 20)).red());
  // The shape spans 10 to 30, so pixel 10 is the first inside, while 9 and 30 are the nearest ones
  // outside.
  EXPECT_EQ(qAlpha(image.pixel(9, 20)), 0);
  EXPECT_EQ(qAlpha(image.pixel(30, 20)), 0);
  EXPECT_EQ(qAlpha(image.pixel(20, 9)), 0);

  EXPECT_TRUE(shape.path().controlPointRect().contains(shape.path(0.3).controlPointRect()));
  // The diameter is the shorter side, 10, centred in the width: (30 - 10) / 2 = 10.
  EXPECT_EQ(GlassShape::circle(QRectF(0, 0, 30, 10)).path().boundingRect(), QRectF(10, 0, 10, 10));
  EXPECT_EQ(GlassShape::capsule(QRectF()).borderWidth(), 0.5);
  EXPECT_EQ(shape.borderWidth(), 0.6);
}

TEST(SoftShadow, SpreadsAlphaWithoutGainingAny) {
  QImage mask(21, 21, QImage::Format_Alpha8);
  mask.fill(0);
  // A single opaque pixel, 10 away from every edge, so a blur of radius 2 is not cut off and the
  // total can be compared with 255.
  mask.scanLine(10)[10] = 255;
  blurAlpha(mask, 2);
  long total = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) total += mask.constScanLine(y)[x];
  EXPECT_GT(mask.constScanLine(10)[12], 0);
  EXPECT_LT(mask.constScanLine(10)[10], 255);
  // Every pixel is rounded to a whole alpha value, so the sum may drift a little from 255.
  EXPECT_NEAR(static_cast<double>(total), 255.0, 30.0);
}

// A shadow drawn from the cache looks as one blurred afresh, for every change that must give
// another shadow and for the same shape moved.
TEST(SoftShadow, ACachedShadowLooksAsOneMadeAfresh) {
  struct Case {
    const char* what;
    QPointF at;
    QColor color;
    qreal radius;
    qreal ratio;
  };
  const QPainterPath knob = [] {
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, 14, 10));
    return path;
  }();
  const Case cases[] = {
      {"first", {8, 8}, QColor(0, 0, 0, 60), 4, 1},
      {"moved", {21, 13}, QColor(0, 0, 0, 60), 4, 1},
      {"moved by a fraction", {8.5, 9.25}, QColor(0, 0, 0, 60), 4, 1},
      {"other colour", {8, 8}, QColor(0, 200, 255, 90), 4, 1},
      {"other radius", {8, 8}, QColor(0, 0, 0, 60), 8, 1},
      {"other scale", {8, 8}, QColor(0, 0, 0, 60), 4, 2},
  };
  // The image grows with the ratio (96 x 80 pixels at 2) while the drawing coordinates stay the
  // same, so the cases differ in sharpness and not in layout.
  const auto draw = [&knob](const Case& c) {
    QImage image((QSizeF(48, 40) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintSoftShadow(painter, knob.translated(c.at), c.color, c.radius, {1, 2});
    return image;
  };
  QPixmapCache::clear();
  for (const Case& c : cases) (void)draw(c);
  for (const Case& c : cases) {
    // From the second pass on, the cache still holds the shadow drawn at the end of the pass
    // before. If the cache took the two for the same, the wrong shadow would appear here and
    // differ from the fresh one.
    const QImage cached = draw(c);
    QPixmapCache::clear();
    EXPECT_EQ(cached, draw(c)) << c.what;
  }
}

}  // namespace
}  // namespace glimra
