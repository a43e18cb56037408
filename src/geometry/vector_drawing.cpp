#include "geometry/vector_drawing.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "model/svg_drawing_size.h"

namespace glimra {

std::optional<QImage> VectorDrawing::draw(const QString& path,
                                          const std::function<QSize(QSizeF)>& pixelSize) {
  QImageReader reader(path);
  const auto own = SVGDrawingSize::of(reader);
  if (!own) return std::nullopt;
  QSize size = pixelSize(*own);
  if (size.isEmpty()) return std::nullopt;
  const double pixels = double(size.width()) * size.height();
  if (pixels > double(kMaximumPixels)) {
    const double scale = std::sqrt(double(kMaximumPixels) / pixels);
    size = QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
  }
  // Qt draws the document over the whole size asked for, whatever its own proportion.
  reader.setScaledSize(size);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace glimra
