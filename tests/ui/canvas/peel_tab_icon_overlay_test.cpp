/*
 * Checks the geometry of the icon on a peel tab and the glyph painted for it. The rectangle is
 * centred on the origin and carries only the size, while the centre and angle place it on the
 * sheet. The glyph is painted into an image whose pixels are then inspected.
 */
#include "ui/canvas/peel_tab_icon_overlay.h"

#include <gtest/gtest.h>

#include <QImage>
#include <numbers>

#include "ui/canvas/peel_glyph.h"

namespace glimra {
namespace {

TEST(PeelTabIcon, SizeFollowsTheContentBoxWithAMinimum) {
  Placement placement;
  placement.position = {100, 100};
  placement.size = {100, 100};
  struct Case {
    const char* name;
    Size boxMM;
    double zoom;
    double height;
  };
  // The minimum of 8 applies after the zoom: 17.007874 at zoom 0.25 would be about 4.25, so 8 is
  // used.
  const Case cases[] = {
      {"tiny box", {1, 1}, 1, 8},
      {"10 x 3 mm", {10, 3}, 1, 17.007874},
      {"10 x 3 mm at zoom 2", {10, 3}, 2, 34.015748},
      {"10 x 3 mm at zoom 0.25", {10, 3}, 0.25, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResolvedPeelTab tab;
    tab.contentBoxSizeMM = c.boxMM;
    const auto icon = PeelTabIconGeometry::of(tab, placement, c.zoom);
    EXPECT_NEAR(icon.rect.height(), c.height, 1e-5);
    EXPECT_NEAR(icon.rect.width(), 0.7775 * c.height, 1e-5);
    EXPECT_EQ(icon.rect.center(), QPointF(0, 0));
  }
}

TEST(PeelTabIcon, SitsOnTheTabsContentCentreTurnedWithThePlacement) {
  Placement placement;
  placement.position = {100, 100};
  placement.size = {100, 60};
  placement.rotation = std::numbers::pi / 2;
  ResolvedPeelTab tab;
  tab.contentCenterNormalized = {1, 0.5};  // the middle of the right side
  tab.contentBoxSizeMM = {4, 4};
  tab.outwardAngle = 0;  // pointing right in the placement's own frame
  // The content centre lies 50 to the right of the placement's middle; turned a quarter clockwise,
  // that becomes 50 below it, so (100, 100) leads to (100, 150).
  const auto icon = PeelTabIconGeometry::of(tab, placement, 1);
  EXPECT_NEAR(icon.centre.x(), 100, 1e-9);
  EXPECT_NEAR(icon.centre.y(), 150, 1e-9) << "a quarter turn clockwise puts it below";
  EXPECT_NEAR(icon.angle, 0, 1e-12) << "a tab pointing down the sheet gets an upright icon";
}

TEST(PeelTabIcon, GlyphIsDrawnInsideItsRectangle) {
  QImage image(40, 50, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PeelGlyph::paint(painter, QRectF(4, 5, 31, 40));
  // Ends painting before the pixels are read.
  painter.end();
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
  }
  EXPECT_GT(painted, 100);
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "nothing outside its rectangle";
}

}  // namespace
}  // namespace glimra
