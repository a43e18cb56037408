#include "render/drawable_image.h"

#include <cmath>

#include "geometry/auto_tracer.h"
#include "geometry/vector_drawing.h"
#include "model/image_bytes_reader.h"
#include "model/image_file_bytes.h"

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

// The whole pixels that cover `drawn`, at least one each way; those of the drawing's own size
// when the drawn size is not a number.
QSize vectorPixels(QSizeF own, QSizeF drawn) {
  const double width = std::abs(drawn.width());
  const double height = std::abs(drawn.height());
  if (!std::isfinite(width) || !std::isfinite(height)) return own.toSize().expandedTo({1, 1});
  // Far beyond any sheet; the drawing is brought down to the pixel limit anyway.
  static constexpr double kLongestSide = 1e7;
  const auto side = [](double length) {
    return std::max(1, static_cast<int>(std::ceil(std::min(length, kLongestSide))));
  };
  return {side(width), side(height)};
}

// A drawing (SVG) drawn at the size it lands at, however much larger than its stated size
// (a few dozen pixels for a sticker): stretched from that, a stroke of a fraction of a
// millimetre prints as a grey smudge and the cut, traced from the true drawing, runs inside
// what is printed.
std::optional<DrawableImage> drawVectorImage(const QByteArray& bytes,
                                             const std::function<QSizeF(QSizeF)>& drawnSize) {
  QSizeF own;
  auto pixels = VectorDrawing::draw(bytes, [&](QSizeF size) {
    own = size;
    return vectorPixels(size, drawnSize(size));
  });
  if (!pixels) return std::nullopt;
  // Placed by the drawing's own size, not its pixels, which are whole: it covers its box
  // exactly when the box has its proportion.
  return DrawableImage{std::move(*pixels), own};
}

std::optional<DrawableImage> decodeShrunkJPEG(const QByteArray& bytes,
                                              const std::function<QSizeF(QSizeF)>& drawnSize) {
  ImageBytesReader reader(bytes);
  reader->setAutoTransform(false);
  const auto scalable = AutoTracer::scalableJPEGSize(*reader);
  if (!scalable) return std::nullopt;
  const QSize stored = *scalable;
  const auto target = shrunkSize(QSizeF(stored), drawnSize(QSizeF(stored)));
  if (!target) return std::nullopt;
  reader->setScaledSize(*target);
  QImage pixels = reader->read();
  if (pixels.isNull()) return std::nullopt;
  return DrawableImage{std::move(pixels), QSizeF(stored)};
}

}  // namespace

std::optional<DrawableImage> decodeShrunkJPEG(const QString& path,
                                              const std::function<QSizeF(QSizeF)>& drawnSize) {
  // Any other file is left to loadImageForDrawing, unread.
  const auto bytes = ImageFileBytes::readJPEG(path);
  if (!bytes) return std::nullopt;
  return decodeShrunkJPEG(*bytes, drawnSize);
}

std::optional<DrawableImage> loadImageForDrawing(const QString& path,
                                                 const std::function<QSizeF(QSizeF)>& drawnSize) {
  const auto bytes = ImageFileBytes::read(path);
  if (!bytes) return std::nullopt;
  if (auto shrunk = decodeShrunkJPEG(*bytes, drawnSize)) return shrunk;
  if (auto drawn = drawVectorImage(*bytes, drawnSize)) return drawn;
  auto image = AutoTracer::loadImage(*bytes);
  if (!image) return std::nullopt;
  const QSizeF stored(image->size());
  if (const auto target = shrunkSize(stored, drawnSize(stored))) {
    *image = image->scaled(*target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return DrawableImage{std::move(*image), stored};
}

}  // namespace glimra::PrintJobRenderer
