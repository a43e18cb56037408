#include "render/drawable_image.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <cmath>

#include "render/render_test_support.h"
#include "support/stroke_profile.h"

namespace glimra {
namespace {

using PrintJobRenderer::loadImageForDrawing;

TEST(DrawableImage, ReadsNoMoreThanTheDrawingNeedsAndKeepsTheStoredSize) {
  testing::ImageFolder folder;
  QImage halves(2000, 1000, QImage::Format_RGB32);
  halves.fill(Qt::green);
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 1000; ++x) halves.setPixelColor(x, y, Qt::red);
  }
  const std::string jpeg = folder.save("halves.jpg", halves);
  const std::string png = folder.save("halves.png", halves);
  ASSERT_FALSE(jpeg.empty());
  const struct {
    std::string path;
    QSizeF drawn;
    QSize pixels;
  } cases[] = {
      {jpeg, {100, 50}, {100, 50}},      {png, {100, 50}, {100, 50}},
      {jpeg, {99.2, 49.6}, {100, 50}},  // whole pixels, rounded up
      {jpeg, {1200, 600}, {2000, 1000}}, {png, {-100, 50}, {100, 50}},
      {png, {0.5, 0.25}, {2000, 1000}},  // nothing sensible to shrink to
  };
  for (const auto& c : cases) {
    const auto image = loadImageForDrawing(QString::fromStdString(c.path), [&](QSizeF stored) {
      EXPECT_EQ(stored, QSizeF(2000, 1000));
      return c.drawn;
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size, QSizeF(2000, 1000));
    EXPECT_EQ(image->pixels.size(), c.pixels) << c.path << " " << c.drawn.width();
    const QImage& pixels = image->pixels;
    EXPECT_TRUE(testing::near(pixels.pixel(pixels.width() / 4, pixels.height() / 2), Qt::red, 24));
    EXPECT_TRUE(
        testing::near(pixels.pixel(pixels.width() * 3 / 4, pixels.height() / 2), Qt::green, 24));
  }
  EXPECT_FALSE(loadImageForDrawing(QString::fromStdString(folder.missing("gone.jpg")),
                                   [](QSizeF size) { return size; }));
}

// A drawing is drawn at whatever size it lands at, larger or smaller than its stated one, and
// still placed by the stated one brought to its own proportion: 46 x 31.85 for the 46 x 31
// pixels Qt states for 13 x 9 mm.
TEST(DrawableImage, DrawsADrawingAtTheDrawnSize) {
  const QString path = testing::thinStrokeDrawingPath();
  const QSizeF own(46, 46 * 9.0 / 13);
  for (const QSizeF drawn : {QSizeF(944.5, 653.1), QSizeF(-20, 14), QSizeF(qQNaN(), 5)}) {
    const auto image = loadImageForDrawing(path, [&](QSizeF size) {
      EXPECT_EQ(size, own);
      return drawn;
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size, own);
    const QSize expected =
        std::isnan(drawn.width())
            ? own.toSize()
            : QSize(int(std::ceil(std::abs(drawn.width()))), int(std::ceil(drawn.height())));
    EXPECT_EQ(image->pixels.size(), expected) << drawn.width();
  }
}

}  // namespace
}  // namespace glimra
