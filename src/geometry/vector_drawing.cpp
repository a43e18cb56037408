#include "geometry/vector_drawing.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "model/image_bytes_reader.h"
#include "model/image_file_bytes.h"
#include "model/svg_drawing_size.h"
#include "model/svg_import.h"
#include "model/svg_shape_lengths.h"

namespace glimra {
namespace {

QSize withinPixelLimit(QSize size) {
  const double pixels = double(size.width()) * size.height();
  if (pixels <= double(VectorDrawing::kMaximumPixels)) return size;
  const double scale = std::sqrt(double(VectorDrawing::kMaximumPixels) / pixels);
  return {std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))};
}

}  // namespace

std::optional<QImage> VectorDrawing::draw(const QString& path,
                                          const std::function<QSize(QSizeF)>& pixelSize) {
  // Only the file's beginning is read to tell a drawing, so a photo is not read whole for it;
  // a drawing's document is read once, into memory, and parsed from there.
  auto head = ImageFileBytes::readHead(path);
  if (!head || !ImageBytesReader(head->bytes).isDrawing()) return std::nullopt;
  if (head->whole) return draw(head->bytes, pixelSize);
  const auto bytes = ImageFileBytes::read(path);
  if (!bytes) return std::nullopt;
  return draw(*bytes, pixelSize);
}

std::optional<QImage> VectorDrawing::draw(const QByteArray& documentBytes,
                                          const std::function<QSize(QSizeF)>& pixelSize) {
  if (!ImageBytesReader(documentBytes).isDrawing()) return std::nullopt;
  // Painted with the shapes' lengths its cut is made from: Qt takes their units its own way.
  const QByteArray bytes = svgShapeLengthsInUserUnits(documentBytes);
  QSvgRenderer renderer(bytes);
  if (!renderer.isValid()) return std::nullopt;
  const auto own = SVGDrawingSize::of(renderer.defaultSize(), bytes);
  if (!own) return std::nullopt;
  const QSize size = withinPixelLimit(pixelSize(*own));
  if (size.isEmpty()) return std::nullopt;
  // Qt reads physical units at 90 an inch and takes its view box from those, where the cut
  // takes 96: without a view box of its own a drawing in millimetres would be painted 96/90
  // larger than its cut. So it is painted from the rectangle the cut was made from, stretched
  // over the picture as the cut is over its box.
  if (const auto source = svgSourceRectangle(bytes)) {
    renderer.setViewBox(QRectF(source->x, source->y, source->width, source->height));
  }
  renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

}  // namespace glimra
