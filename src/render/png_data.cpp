/*
 * Encodes an image as PNG in memory; a null image, a failed write or empty output all give nothing
 * instead of partial bytes.
 */
#include "render/png_data.h"

#include <QBuffer>
#include <QImageWriter>

namespace glimra {

std::optional<QByteArray> pngData(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

}  // namespace glimra
