#pragma once

#include <gtest/gtest.h>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace glimra::testing {

// A drawing of 13 x 9 mm: a frame and a line down its middle, strokes 0.3 mm wide, black on
// nothing. Its stated size, as Qt reads it, is 46 x 31 pixels.
inline QString thinStrokeDrawingPath() {
  return QStringLiteral(GLIMRA_SOURCE_DIR "/tests/data/thin_stroke_13mm.svg");
}

// The same drawing as a large picture: `width` pixels wide, on white.
inline QImage thinStrokeDrawingPicture(int width) {
  QImageReader reader(thinStrokeDrawingPath());
  const QSize stated = reader.size();
  reader.setScaledSize(QSize(width, width * stated.height() / stated.width()));
  QImage drawn = reader.read();
  QImage picture(drawn.size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter(&picture).drawImage(0, 0, drawn);
  return picture;
}

// A dark stroke crossed along one row of a picture on white, from `left` to `right`.
struct StrokeProfile {
  int darkest = 255;  // grey level, 0 black
  int dark = 0;       // pixels darker than mid-grey: the stroke's width
  int blurred = 0;    // pixels neither near white nor near black: its edges
  int firstDark = -1;

  static StrokeProfile across(const QImage& image, int row, int left, int right) {
    StrokeProfile profile;
    for (int x = std::max(0, left); x < std::min(image.width(), right); ++x) {
      const int grey = qGray(image.pixel(x, row));
      profile.darkest = std::min(profile.darkest, grey);
      if (grey < 128) {
        ++profile.dark;
        if (profile.firstDark < 0) profile.firstDark = x;
      }
      if (grey >= 40 && grey <= 215) ++profile.blurred;
    }
    return profile;
  }
};

// A line drawn from a drawing's vectors is as dark and as sharp as the same line in a large
// picture of it, and stands where it does.
inline void expectAsSharpAs(const StrokeProfile& drawn, const StrokeProfile& expected) {
  EXPECT_LT(drawn.darkest, 40);
  EXPECT_NEAR(drawn.dark, expected.dark, 2);
  EXPECT_NEAR(drawn.firstDark, expected.firstDark, 1);
  EXPECT_LE(drawn.blurred, expected.blurred + 2);
}

}  // namespace glimra::testing
