/*
 * Checks the size and the drawing of the placeholder card, and the tinted symbol on its own. Cards
 * are decoded from their PNG and searched by area with darkest(), because the exact pixels of
 * dashes and text are not fixed. The expected positions are for a card of 512 pixels and have to
 * change with its proportions.
 */
#include "render/template_placeholder.h"

#include <gtest/gtest.h>

#include <limits>

namespace glimra {
namespace {

QImage decodedPNG(const std::optional<QByteArray>& png) {
  if (!png) {
    ADD_FAILURE() << "no PNG";
    return {};
  }
  return QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

TEST(TemplatePlaceholder, FitsTheSlotIntoTheMaximumSide) {
  // The larger side sets the scale: 1024 / 4000 = 0.256 turns 3000 into 768. A side never falls
  // below one pixel, even after scaling by 100 / 300 in the last case.
  const struct {
    double width, height, maximumSide;
    QSize canvas;
  } cases[] = {
      {512, 512, 1024, {512, 512}},
      {4000, 3000, 1024, {1024, 768}},
      {0.5, 0.5, 1024, {1, 1}},
      {-20, 300, 100, {1, 100}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodedPNG(templatePlaceholderPNG(c.width, c.height, c.maximumSide)).size(), c.canvas)
        << c.width << " x " << c.height;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(templatePlaceholderPNG(nan, 512, 1024));
  EXPECT_FALSE(templatePlaceholderPNG(512, 512, std::numeric_limits<double>::infinity()));
}

// The darkest grey in a rectangle of the card.
int darkest(const QImage& image, const QRect& area) {
  // Starting at white means an empty area reads as 255, which only the "lighter than" checks would
  // accept.
  int level = 255;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x)
      level = std::min(level, qGray(image.pixel(x, y)));
  }
  return level;
}

TEST(TemplatePlaceholder, DrawsTheCardWithBorderSymbolAndCaption) {
  // No placeholder picture is shipped, so the card is drawn.
  const QImage card = decodedPNG(templatePlaceholderPNG(512, 512, 1024));
  ASSERT_EQ(card.size(), QSize(512, 512));
  EXPECT_EQ(card.pixel(5, 5), qRgb(230, 230, 230));  // light grey outside the border
  // This point lies in the caption's box but below its text, so it keeps the card's colour.
  EXPECT_EQ(card.pixel(256, 256 + 100), qRgb(230, 230, 230));
  // The dashed border 20.48 pixels in, 6.144 wide, in grey 0.62 (158).
  EXPECT_NEAR(darkest(card, {17, 100, 8, 300}), 158, 3);
  EXPECT_GT(darkest(card, {30, 100, 8, 300}), 200);
  // The symbol in grey 0.55 (140) a little above the centre; the caption below it, within
  // (40.96, 279.04) to (471.04, 365.06).
  EXPECT_NEAR(darkest(card, {180, 130, 150, 150}), 140, 6);
  // The limit is loose because thin, smoothed letters may not reach their full grey.
  EXPECT_LT(darkest(card, {41, 280, 430, 40}), 190);
  EXPECT_GT(darkest(card, {41, 380, 430, 60}), 200);
}

TEST(TemplatePlaceholder, TintsTheSymbolAndKeepsItAtLeastEightPoints) {
  const QImage symbol = tintedSymbolImage(QColor(200, 0, 0), 4);
  ASSERT_EQ(symbol.size(), QSize(8, 8));
  const QImage large =
      tintedSymbolImage(QColor(200, 0, 0), 153.6).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(large.size(), QSize(154, 154));
  int opaque = 0;
  for (int y = 0; y < large.height(); ++y) {
    for (int x = 0; x < large.width(); ++x) {
      const QRgb pixel = large.pixel(x, y);
      // Edge pixels are skipped, since rounding at partial alpha can shift their colour.
      if (qAlpha(pixel) < 255) continue;
      ++opaque;
      EXPECT_EQ(pixel, qRgb(200, 0, 0));
    }
  }
  // Without this count, a fully transparent image would pass the loop unchecked.
  EXPECT_GT(opaque, 500);
}

}  // namespace
}  // namespace glimra
