/*
 * Decodes an image from a file or from bytes, at full size or near a size asked for. The path
 * overloads read the file and hand its bytes to the overload that does the work. An empty optional
 * means either failure or that the route does not suit the image, so loadImageForTracing can try a
 * reduced JPEG decode, then a drawing painted to size, then the full decode.
 */
#include <QImageReader>
#include <algorithm>

#include "geometry/auto_tracer.h"
#include "geometry/vector_drawing.h"
#include "model/heif_image.h"
#include "model/image_bytes_reader.h"
#include "model/image_file_bytes.h"

namespace glimra {

std::optional<QImage> AutoTracer::loadImage(const QString& path) {
  const auto bytes = ImageFileBytes::read(path);
  if (!bytes) return std::nullopt;
  return loadImage(*bytes);
}

std::optional<QImage> AutoTracer::loadImage(const QByteArray& bytes) {
  ImageBytesReader reader(bytes);
  if (reader.isDrawing()) {
    // At its own size, painted from the user units its cut is made from.
    return VectorDrawing::draw(bytes, [](QSizeF size) { return size.toSize().expandedTo({1, 1}); });
  }
  // The size comes from the header, so an oversized image is refused before its pixels are
  // decoded. The product is taken in 64 bits because 50000 x 50000 would overflow an int.
  const QSize stated = reader->size();
  if (stated.isValid() && qint64{stated.width()} * stated.height() > kMaximumImagePixels) {
    return std::nullopt;
  }
  // Qt's own allocation limit also guards formats whose header states no size.
  reader->setAllocationLimit(static_cast<int>(kMaximumImagePixels * 4 / (1024 * 1024)) + 1);
  QImage image = reader->read();
  if (!image.isNull()) return image;
  // HEIF is tried only after Qt's readers have failed, under the same pixel limit.
  image = HeifImage::decode(bytes, kMaximumImagePixels);
  if (!image.isNull()) return image;
  return std::nullopt;
}

std::optional<QImage> AutoTracer::loadImageForTracing(const QString& path,
                                                      int maximumImageDimension) {
  const auto bytes = ImageFileBytes::read(path);
  if (!bytes) return std::nullopt;
  return loadImageForTracing(*bytes, maximumImageDimension);
}

std::optional<QImage> AutoTracer::loadImageForTracing(const QByteArray& bytes,
                                                      int maximumImageDimension) {
  // The reduced decode declines a JPEG that gains nothing from it or that carries an orientation;
  // such a file ends up in loadImage.
  if (auto shrunk = decodeShrunkJPEG(bytes, maximumImageDimension)) return shrunk;
  if (auto drawn = drawVectorImage(bytes, maximumImageDimension)) return drawn;
  return loadImage(bytes);
}

std::optional<QImage> AutoTracer::drawVectorImage(const QString& path, int longerSide) {
  if (longerSide <= 0) return std::nullopt;
  const auto bytes = ImageFileBytes::read(path);
  if (!bytes) return std::nullopt;
  return drawVectorImage(*bytes, longerSide);
}

std::optional<QImage> AutoTracer::drawVectorImage(const QByteArray& bytes, int longerSide) {
  if (longerSide <= 0) return std::nullopt;
  return VectorDrawing::draw(bytes, [longerSide](QSizeF size) {
    // A 200 x 50 drawing with a longer side of 1000 gets scale 5 and becomes 1000 x 250. The floor
    // of 1 keeps a very thin drawing from rounding to an empty size.
    const double scale = double(longerSide) / std::max(size.width(), size.height());
    return QSize(std::max(1, qRound(size.width() * scale)),
                 std::max(1, qRound(size.height() * scale)));
  });
}

std::optional<QSize> AutoTracer::scalableJPEGSize(QImageReader& reader) {
  // The reduced decode runs with automatic transformation off, so a JPEG whose metadata turns or
  // mirrors it would come out the wrong way round.
  if (reader.format() != "jpeg" || reader.transformation() != QImageIOHandler::TransformationNone) {
    return std::nullopt;
  }
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty() ||
      qint64{stored.width()} * stored.height() > kMaximumImagePixels) {
    return std::nullopt;
  }
  return stored;
}

std::optional<QImage> AutoTracer::decodeShrunkJPEG(const QString& path, int minimumLongerSide) {
  // Any other file is left to the decode that follows, unread.
  const auto bytes = ImageFileBytes::readJPEG(path);
  if (!bytes) return std::nullopt;
  return decodeShrunkJPEG(*bytes, minimumLongerSide);
}

std::optional<QImage> AutoTracer::decodeShrunkJPEG(const QByteArray& bytes, int minimumLongerSide) {
  ImageBytesReader reader(bytes);
  reader->setAutoTransform(false);
  const auto scalable = scalableJPEGSize(*reader);
  if (!scalable) return std::nullopt;
  const QSize stored = *scalable;
  // The decoder scales by eighths; it picks the eighths from the ratio of the stored size to
  // the size asked for, so asking for the scaled size rounded down gets exactly those eighths.
  const int longer = std::max(stored.width(), stored.height());
  // Picks the fewest eighths that still reach the minimum: 4000 x 3000 with a minimum of 1024
  // tries 500, 1000, then 1500, and is decoded at three eighths as 1500 x 1125.
  int eighths = 1;
  while (eighths < 8 && longer * eighths / 8 < minimumLongerSide) ++eighths;
  // Eight eighths is the full size, which the caller's ordinary decode already covers.
  if (eighths == 8) return std::nullopt;
  reader->setScaledSize(QSize(stored.width() * eighths / 8, stored.height() * eighths / 8));
  QImage image = reader->read();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace glimra
