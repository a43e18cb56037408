#include "geometry/png_band_encoder.h"

#include <gtest/gtest.h>

#include <QImage>

namespace glimra {
namespace {

// Every pixel different from its neighbours, with every opacity, so that a row filtered
// against the wrong row or a band joined out of order shows.
QImage varied(QSize size) {
  QImage image(size, QImage::Format_RGBA8888);
  for (int y = 0; y < size.height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < size.width(); ++x) {
      row[4 * x] = static_cast<uchar>(x * 7 + y * 3);
      row[4 * x + 1] = static_cast<uchar>(x * y);
      row[4 * x + 2] = static_cast<uchar>(y * 11);
      row[4 * x + 3] = static_cast<uchar>((x + y) % 3 == 0 ? 0 : x + 2 * y);
    }
  }
  return image;
}

// What the encoder writes reads back as the same pixels: one pixel, a band and a row more, and
// many bands of an odd width, so that the join of bands and the end of the stream are read.
TEST(PNGBandEncoderTest, ReadsBackAsTheSamePixels) {
  for (const QSize size : {QSize(1, 1), QSize(5, 129), QSize(333, 700)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    const QImage image = varied(size);
    const QByteArray png = encodePNGInBands(image);
    ASSERT_FALSE(png.isEmpty());
    const QImage back = QImage::fromData(png, "PNG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGBA8888), image);
  }
}

}  // namespace
}  // namespace glimra
