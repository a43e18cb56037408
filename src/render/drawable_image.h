#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace glimra::PrintJobRenderer {

// An image file read for drawing at one known size.
struct DrawableImage {
  // No more than about the drawn size when the file is much larger; a drawing at that size.
  QImage pixels;
  QSizeF size;  // the stored size in pixels, by which it is placed and scaled

  friend bool operator==(const DrawableImage&, const DrawableImage&) = default;
};

// Reads the image at `path` (any format the tracer reads, with its size limits) for drawing
// at `drawnSize(stored size)` pixels. A picture shrunk to less than half is decoded smaller
// where the format can do it (JPEG scales while decoding, so a twelve-megapixel photo drawn
// as an inch-wide sticker costs a fraction of a full decode) and else scaled down by area
// averaging, since the painter samples bilinearly and would skip pixels, which prints as
// moiré. A drawing (SVG) is drawn from its vectors at the drawn size, larger or smaller than
// its stated one, and placed by its size in its own proportion (SVGDrawingSize). Nothing
// when the file does not read.
std::optional<DrawableImage> loadImageForDrawing(const QString& path,
                                                 const std::function<QSizeF(QSizeF)>& drawnSize);

// Only the cheap case of loadImageForDrawing: a JPEG decoded straight at the smaller size.
// Nothing for any other file, which then needs loadImageForDrawing. Its memory stays near
// the drawn size, so many may run at once.
std::optional<DrawableImage> decodeShrunkJPEG(const QString& path,
                                              const std::function<QSizeF(QSizeF)>& drawnSize);

}  // namespace glimra::PrintJobRenderer
