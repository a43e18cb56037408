#include <QImageReader>

#include "geometry/auto_tracer.h"
#include "model/heif_image.h"

namespace glimra {

std::optional<QImage> AutoTracer::loadImage(const QString& path) {
  QImageReader reader(path);
  const QSize stated = reader.size();
  if (stated.isValid() && qint64{stated.width()} * stated.height() > kMaximumImagePixels) {
    return std::nullopt;
  }
  // Qt's own allocation limit also guards formats whose header states no size.
  reader.setAllocationLimit(static_cast<int>(kMaximumImagePixels * 4 / (1024 * 1024)) + 1);
  QImage image = reader.read();
  if (!image.isNull()) return image;
  if (HeifImage::isHeif(path)) {
    image = HeifImage::decode(path, kMaximumImagePixels);
    if (!image.isNull()) return image;
  }
  return std::nullopt;
}

}  // namespace glimra
