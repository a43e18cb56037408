/*
 * Renders stickers to preview PNGs and probes single pixels of the decoded result. The drawing
 * tests build a sticker over a generated image, pass it to stickerPreviewPNG with a limit of 512,
 * and tell plain cuts from perforations by orange and green strokes. The margin is 4% of the drawn
 * image on each side, so 200 pixels give a canvas of 216.
 */
#include "render/sticker_preview.h"

#include <gtest/gtest.h>

#include "render/render_test_support.h"

namespace glimra {
namespace {

// Without a PNG this returns a null image, whose size matches no expected canvas, so the callers'
// ASSERT stops them before they read a pixel.
QImage decodedPNG(const std::optional<QByteArray>& png) {
  if (!png) {
    ADD_FAILURE() << "no PNG";
    return {};
  }
  EXPECT_TRUE(png->startsWith("\x89PNG"));
  return QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

// The ranges leave room for blended edges, yet orange and green exclude each other by their red,
// and white and pure blue pass neither.
bool isOrange(QRgb pixel) {
  return qAlpha(pixel) == 255 && qRed(pixel) > 200 && qGreen(pixel) > 100 && qGreen(pixel) < 180 &&
         qBlue(pixel) < 60;
}
bool isGreen(QRgb pixel) {
  return qAlpha(pixel) == 255 && qGreen(pixel) > 140 && qRed(pixel) < 100 && qBlue(pixel) < 120;
}

TEST(StickerPreview, ShrinksTheImageIntoAMarginAndOutlinesItsCuts) {
  testing::ImageFolder folder;
  const struct {
    int width, height;
    QSize canvas;
    QRect imageRect;
  } cases[] = {
      {1000, 500, {553, 276}, {20, 10, 512, 256}},  // shrunk by 0.512
      {100, 100, {108, 108}, {4, 4, 100, 100}},     // never enlarged
  };
  for (const auto& c : cases) {
    const Sticker sticker =
        testing::stickerWithImage(folder.solid("blue.png", c.width, c.height, Qt::blue),
                                  {testing::cutLayer(CutPath::unitRectangle())});
    const QImage preview = decodedPNG(stickerPreviewPNG(sticker, 512));
    ASSERT_EQ(preview.size(), c.canvas);
    const QRect r = c.imageRect;
    // The margin stays transparent; the unit rectangle's stroke runs along the image's edge.
    EXPECT_EQ(qAlpha(preview.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(preview.pixel(c.canvas.width() - 2, c.canvas.height() - 2)), 0);
    EXPECT_EQ(preview.pixel(r.center()), qRgb(0, 0, 255));
    EXPECT_TRUE(isOrange(preview.pixel(r.left(), r.center().y())));
    EXPECT_TRUE(isOrange(preview.pixel(r.center().x(), r.top())));
    // A QRect's right() is its last pixel, 20 + 512 - 1 = 531, so this probes the inner half of
    // the stroke.
    EXPECT_TRUE(isOrange(preview.pixel(r.right(), r.center().y())));
    EXPECT_TRUE(isOrange(preview.pixel(r.center().x(), r.bottom())));
    // The stroke is 3.072 pixels wide on the large image, 2 on the small one: half inside.
    const int inside = c.width == 1000 ? 3 : 2;
    EXPECT_EQ(preview.pixel(r.left() + inside, r.center().y()), qRgb(0, 0, 255));
  }
}

TEST(StickerPreview, DrawsOnlyVisibleLayersWithPerforationsDashed) {
  testing::ImageFolder folder;
  StickerCutLayer hidden = testing::cutLayer(CutPath::unitRectangle());
  hidden.visible = false;
  const Sticker sticker =
      testing::stickerWithImage(folder.solid("white.png", 200, 200, Qt::white),
                                {hidden, testing::cutLayer(CutPath::unitRectangle(), true)});
  const QImage preview = decodedPNG(stickerPreviewPNG(sticker, 512));
  ASSERT_EQ(preview.size(), QSize(216, 216));
  // Along the top edge of the image (y = 8), dashes of 8 pixels alternate with gaps of 5.
  int green = 0;
  int orange = 0;
  for (int x = 20; x < 190; ++x) {
    green += isGreen(preview.pixel(x, 8)) ? 1 : 0;
    orange += isOrange(preview.pixel(x, 8)) ? 1 : 0;
  }
  // A plain cut drawn along the same edge would show orange in the gaps between dashes.
  EXPECT_EQ(orange, 0);
  // About 170 * 8 / 13 = 105 pixels should be green. The bounds, 68 and 140, allow for blended
  // dash ends but rule out a solid line.
  EXPECT_GT(green, 170 * 6 / 13 - 10);
  EXPECT_LT(green, 170 * 10 / 13 + 10);
}

TEST(StickerPreview, NeedsAReadableImage) {
  testing::ImageFolder folder;
  Sticker sticker = testing::stickerWithImage(folder.missing("gone.png"));
  EXPECT_FALSE(stickerPreviewPNG(sticker, 512));
  sticker.fileURL.reset();
  EXPECT_FALSE(stickerPreviewPNG(sticker, 512));
}

}  // namespace
}  // namespace glimra
