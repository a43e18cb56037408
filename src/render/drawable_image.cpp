#include "render/drawable_image.h"

#include <QImageReader>
#include <cmath>

#include "geometry/auto_tracer.h"

namespace glimra::PrintJobRenderer {
namespace {

// The size to decode or scale to, when the drawing shrinks the image to less than half on
// both axes; nothing otherwise.
std::optional<QSize> shrunkSize(QSizeF stored, QSizeF drawn) {
  const double width = std::abs(drawn.width());
  const double height = std::abs(drawn.height());
  if (!(width >= 1 && height >= 1 && 2 * width < stored.width() && 2 * height < stored.height())) {
    return std::nullopt;
  }
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

}  // namespace

std::optional<DrawableImage> decodeShrunkJPEG(const QString& path,
                                              const std::function<QSizeF(QSizeF)>& drawnSize) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  const auto scalable = AutoTracer::scalableJPEGSize(reader);
  if (!scalable) return std::nullopt;
  const QSize stored = *scalable;
  const auto target = shrunkSize(QSizeF(stored), drawnSize(QSizeF(stored)));
  if (!target) return std::nullopt;
  reader.setScaledSize(*target);
  QImage pixels = reader.read();
  if (pixels.isNull()) return std::nullopt;
  return DrawableImage{std::move(pixels), QSizeF(stored)};
}

std::optional<DrawableImage> loadImageForDrawing(const QString& path,
                                                 const std::function<QSizeF(QSizeF)>& drawnSize) {
  if (auto shrunk = decodeShrunkJPEG(path, drawnSize)) return shrunk;
  auto image = AutoTracer::loadImage(path);
  if (!image) return std::nullopt;
  const QSizeF stored(image->size());
  if (const auto target = shrunkSize(stored, drawnSize(stored))) {
    *image = image->scaled(*target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return DrawableImage{std::move(*image), stored};
}

}  // namespace glimra::PrintJobRenderer
