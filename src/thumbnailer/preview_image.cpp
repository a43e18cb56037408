/*
 * Checks that a preview's bytes decode as a PNG within a pixel limit, then returns either those
 * same bytes or a smaller PNG made from them. Both public functions start with the same decoding
 * step and pass its error text on with empty bytes when it fails. Pixels are encoded again only
 * when a side exceeds the requested size.
 */
#include "thumbnailer/preview_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <optional>

namespace glimra {
namespace {

// 16 megapixels take 64 MiB decoded; a header that declares more is not believed.
constexpr qint64 kMaxPixels = qint64{1} << 24;

struct DecodedPng {
  QImage image;
  std::string error;
};

DecodedPng decodePng(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  if (!reader.canRead()) return {{}, "the preview is not a PNG image"};
  // The size is read ahead of the pixels, so an oversized image is turned away before it is
  // decoded.
  const QSize declared = reader.size();
  if (declared.isEmpty()) return {{}, "the preview is not a PNG image"};
  // Multiplied in 64 bits, since two int sides can overflow an int. 4096 by 4096 is exactly the
  // limit and still passes.
  if (qint64{declared.width()} * declared.height() > kMaxPixels)
    return {{}, "the preview image is too large"};
  QImage image;
  if (!reader.read(&image) || image.isNull()) return {{}, "the preview is not a PNG image"};
  return {image, {}};
}

// The largest size of the image's shape that fits `size` by `size`, never below one pixel.
QSize fitted(QSize image, int size) {
  // Adding half the divisor rounds to the nearest pixel: 1000 by 300 fitted to 128 gives 128 by
  // 38, as (38400 + 500) / 1000 is 38.
  const qint64 longer = std::max(image.width(), image.height());
  const auto scale = [&](int side) {
    return static_cast<int>(std::max<qint64>(1, (qint64{side} * size + longer / 2) / longer));
  };
  return {scale(image.width()), scale(image.height())};
}

}  // namespace

EmbeddedPreview fullPreview(const QByteArray& png) {
  const DecodedPng decoded = decodePng(png);
  if (!decoded.error.empty()) return {{}, decoded.error};
  return {png, {}};
}

EmbeddedPreview thumbnailPreview(const QByteArray& png, int size) {
  const DecodedPng decoded = decodePng(png);
  if (!decoded.error.empty()) return {{}, decoded.error};
  const QSize stored = decoded.image.size();
  if (stored.width() <= size && stored.height() <= size) return {png, {}};
  const QImage scaled =
      decoded.image.scaled(fitted(stored, size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(scaled)) return {{}, "the thumbnail cannot be encoded"};
  return {encoded, {}};
}

}  // namespace glimra
