#include "geometry/vector_drawing.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace glimra {

std::optional<QImage> VectorDrawing::draw(const QString& path,
                                          const std::function<QSize(QSize)>& pixelSize) {
  QImageReader reader(path);
  const QByteArray format = reader.format();
  if (format != "svg" && format != "svgz") return std::nullopt;
  const QSize stated = reader.size();
  if (!stated.isValid() || stated.isEmpty()) return std::nullopt;
  QSize size = pixelSize(stated);
  if (size.isEmpty()) return std::nullopt;
  const double pixels = double(size.width()) * size.height();
  if (pixels > double(kMaximumPixels)) {
    const double scale = std::sqrt(double(kMaximumPixels) / pixels);
    size = QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
  }
  reader.setScaledSize(size);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace glimra
