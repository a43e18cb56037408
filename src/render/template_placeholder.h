#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <optional>

class QPainter;

namespace glimra {

// The image of an empty template slot `width` x `height` pixels, shrunk to fit
// `maximumSide` (never enlarged), as PNG: the bundled placeholder picture covering it when
// there is one, else a light grey card with a dashed rounded border, a photo symbol and the
// caption "Double-click to add image". Nothing for sizes that are not finite numbers or
// when a bitmap cannot be made.
std::optional<QByteArray> templatePlaceholderPNG(double width, double height, double maximumSide);

// The photo symbol `pointSize` (at least 8) pixels square in one colour; null when the
// symbol cannot be read.
QImage tintedSymbolImage(const QColor& colour, double pointSize);

// The bundled placeholder picture; null when none is shipped.
QImage placeholderResourceImage();

// Draws the image scaled to cover `rect`, centred; what overhangs is cut off by the
// bitmap's edges. An image without size is stretched into `rect`.
void drawAspectFill(QPainter& painter, const QImage& image, const QRectF& rect);

}  // namespace glimra
