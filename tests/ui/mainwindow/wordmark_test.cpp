/*
 * Checks how the wordmark scales to the width it is given, and that its drawing changes under the
 * pointer and returns exactly to its resting picture afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "ui/mainwindow/glim_wordmark.h"

namespace glimra {
namespace {

// The scale is the available width over the ideal width, held between 1/150 and 1: a width of 75
// gives 0.5, 400 stays at 1, and 0 counts as one pixel, so the scale never reaches zero.
TEST(GlimWordmark, ShrinksToFitAndNeverGrows) {
  const QSizeF ideal(150, 42);
  EXPECT_DOUBLE_EQ(wordmarkScale(75, ideal), 0.5);
  EXPECT_DOUBLE_EQ(wordmarkScale(150, ideal), 1.0);
  EXPECT_DOUBLE_EQ(wordmarkScale(400, ideal), 1.0);
  EXPECT_DOUBLE_EQ(wordmarkScale(0, ideal), 1.0 / 150) << "no room still draws a speck";
}

// How many pixels of the image are not transparent.
int inkedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return count;
}

TEST(GlimWordmark, DrawsItsPlatesAndSlipsThemApartUnderThePointer) {
  GlimWordmark mark(QSizeF(150, 42));
  mark.setAttribute(Qt::WA_TranslucentBackground);
  mark.resize(150, 42);
  const auto picture = [&mark] {
    QImage image(mark.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out the window background flag keeps the image transparent wherever the mark draws
    // nothing, which the pixel count relies on.
    mark.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
  };
  const QImage rest = picture();
  EXPECT_GT(inkedPixels(rest), 300) << "the artwork is bundled";
  mark.setAttribute(Qt::WA_UnderMouse);  // as the pointer entering it leaves it
  ASSERT_TRUE(mark.isHovered());
  EXPECT_NE(picture(), rest);
  mark.setAttribute(Qt::WA_UnderMouse, false);
  EXPECT_EQ(picture(), rest) << "the plates settle back when the pointer leaves";
  if (const QString path = qEnvironmentVariable("GLIMRA_WORDMARK_SCREENSHOT"); !path.isEmpty()) {
    QImage sheet(300, 84, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, rest.scaled(300, 84));
    sheet.save(path);
  }
}

}  // namespace
}  // namespace glimra
