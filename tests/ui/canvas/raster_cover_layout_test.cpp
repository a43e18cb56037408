/*
 * Checks how artwork is laid over a placement's box and what cuts it off. The clip shape is tried
 * alone first, on outlines given in unit coordinates; the layout is then painted into a small
 * transparent picture whose pixels are probed for paint. The last test compares the box's
 * transform with the placement's own mapping to the sheet.
 */
#include "ui/canvas/raster_cover_layout.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "support/geometry_test_support.h"
#include "ui/canvas/raster_cover_clip_shape.h"

namespace glimra {
namespace {

TEST(RasterCoverClipShape, MapsOutlinesOntoTheRectanglesOwnFrame) {
  const QRectF rect(30, 40, 100, 50);
  const CutPath unit = CutPath::unitRectangle();

  EXPECT_EQ(RasterCoverClipShape{}.path(rect).boundingRect(), rect) << "no outlines: the box";
  // A cover of no width cannot be scaled up to the rectangle, so it must fall back to the box and
  // not divide by zero.
  EXPECT_EQ((RasterCoverClipShape{std::vector{unit}, {0, 0, 0, 1}}.path(rect).boundingRect()), rect)
      << "an empty cover: the box";

  // The right half of the unit box fills the rectangle; its origin is not added.
  const QRectF mapped =
      RasterCoverClipShape{std::vector{unit}, {0.5, 0, 0.5, 1}}.path(rect).boundingRect();
  // With the cover starting at 0.5 and 0.5 wide, x maps to (x - 0.5) / 0.5 * 100: 0 becomes -100
  // and 1 becomes 100. The cover is the full height, so y runs from 0 to 50.
  EXPECT_EQ(mapped, QRectF(-100, 0, 200, 50));

  const CutPath dots{{Subpath::fromPoints({{0.2, 0.2}}, true), Subpath::fromPoints({}, false)}};
  EXPECT_TRUE(RasterCoverClipShape{std::vector{dots}}.path(rect).isEmpty())
      << "outlines too short to draw hide everything";
}

// A sticker filled with one colour, drawn into a 200 x 200 box.
struct CoverProbe {
  Placement placement;
  Sticker sticker;
  QSize artworkSize{40, 20};  // wider than the box: it covers by its height

  CoverProbe() {
    // Centred here, the 200 point box starts at (0, 0), so sheet points, box points and the pixels
    // of the probed picture are the same numbers.
    placement.position = {100, 100};
    placement.size = {200, 200};
    StickerCutLayer layer;
    layer.path = testing::circlePath();
    sticker.cutLayers = {layer};
  }

  QImage draw() const {
    QImage artwork(artworkSize, QImage::Format_ARGB32);
    artwork.fill(Qt::blue);
    QImage box(200, 200, QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    RasterCoverLayout{placement, sticker}.paint(painter, artwork);
    return box;
  }

  // A faintly covered edge pixel counts as painted too, so the probes keep clear of the edges they
  // are not about.
  static bool painted(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 0; }
};

TEST(RasterCoverLayout, ArtworkCoversTheBoxAndIsCroppedOnlyToACustomCutLine) {
  CoverProbe probe;
  QImage image = probe.draw();
  EXPECT_TRUE(CoverProbe::painted(image, 2, 2)) << "a wide image still covers the box's corners";
  EXPECT_TRUE(CoverProbe::painted(image, 197, 197));

  probe.sticker.cropRasterToCutLine = true;
  image = probe.draw();
  EXPECT_TRUE(CoverProbe::painted(image, 100, 100));
  EXPECT_TRUE(CoverProbe::painted(image, 100, 1)) << "the circle grown by 1 mm";
  EXPECT_FALSE(CoverProbe::painted(image, 10, 10)) << "outside the circle";

  probe.sticker.cutLayers.front().path = CutPath::unitRectangle();
  EXPECT_TRUE(CoverProbe::painted(probe.draw(), 2, 2)) << "no custom outline: the box";
}

TEST(RasterCoverLayout, ScaleAndShiftMoveTheArtworkUnderAFixedWindow) {
  CoverProbe probe;
  probe.artworkSize = {20, 20};
  probe.placement.rasterOffsetX = 0.5;
  QImage image = probe.draw();
  // The square image is scaled to 200 and moved by half the box's width, so it starts at x = 100,
  // between the two probes.
  EXPECT_FALSE(CoverProbe::painted(image, 90, 100)) << "shifted 100 points right";
  EXPECT_TRUE(CoverProbe::painted(image, 110, 100));

  probe.placement.rasterOffsetX = 0;
  probe.placement.rasterScale = 0;
  const QRectF drawn = RasterCoverLayout{probe.placement, probe.sticker}.imageRect({20, 20});
  EXPECT_DOUBLE_EQ(drawn.height(), 200 * 0.05) << "scale 0 or less is taken as 0.05";
  EXPECT_EQ(drawn.center(), QPointF(100, 100));
  image = probe.draw();
  EXPECT_TRUE(CoverProbe::painted(image, 100, 100));
  // The image is 10 points high about the centre, from 95 to 105, which leaves y = 80 bare.
  EXPECT_FALSE(CoverProbe::painted(image, 100, 80));
}

TEST(RasterCoverLayout, BoxTransformTurnsAboutThePlacementsCentre) {
  Placement placement;
  placement.position = {50, 60};
  placement.size = {20, 10};
  placement.rotation = 1.5707963267948966;
  // The corner lies (-10, -5) from the centre; a quarter turn clockwise makes that (5, -10), so it
  // should land on (55, 50).
  const QPointF topLeft = placementBoxTransform(placement).map(QPointF(0, 0));
  const Point expected = placement.sheetPoint({0, 0});
  EXPECT_NEAR(topLeft.x(), expected.x, 1e-9);
  EXPECT_NEAR(topLeft.y(), expected.y, 1e-9);
}

}  // namespace
}  // namespace glimra
