/*
 * Checks that a JPEG stream which ends too early is told from a whole one, and from data that is
 * no JPEG at all. A small picture is encoded in memory, then cut, extended or altered, and each
 * variant goes to the check as raw bytes.
 */
#include "model/jpeg_stream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace glimra {
namespace {

QByteArray jpeg(bool progressive) {
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The painter is a temporary, so it has finished with the image before the writer reads it.
  QPainter(&image).fillRect(40, 30, 200, 150, QColor(200, 40, 60));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  // A progressive file holds several scans instead of one, so the end of the first scan is not the
  // end of the picture.
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

bool cutOff(const QByteArray& bytes) {
  return isCutOffJPEG({reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size())});
}

TEST(JpegStreamTest, TellsACutOffStreamFromAWholeOne) {
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const QByteArray whole = jpeg(progressive);
    struct Case {
      const char* name;
      QByteArray bytes;
      bool cutOff;
    };
    // Bytes after the end marker do not make a stream cut off. The appended clip gives its length
    // of 12 because it starts with zero bytes, which would end a C string at once, and its literal
    // is split so that the f is not read as part of the hex escape. Dropping the last two bytes
    // removes just the end marker. Without the JPEG start marker, or without any bytes, the answer
    // is false.
    const Case cases[] = {
        {"whole", whole, false},
        {"a phone's clip appended",
         whole +
             QByteArray("\0\0\0\x18"
                        "ftypmp42",
                        12) +
             QByteArray(4000, '\xFF'),
         false},
        {"cut in the metadata", whole.left(20), true},
        {"cut in the picture", whole.left(whole.size() / 2), true},
        {"only its end marker missing", whole.chopped(2), true},
        {"nothing but the start marker", whole.left(2), true},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8) + whole.mid(2), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(cutOff(c.bytes), c.cutOff);
    }
  }
}

}  // namespace
}  // namespace glimra
