#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace glimra {

// Draws SVG drawings into pixels at a chosen size: the one place that does, for the tracer,
// the print, the exports and the canvas alike. The size Qt states for a drawing is a few
// dozen pixels for a sticker (46 x 31 for one of 13 x 9 mm): stretched from that, a stroke of
// a fraction of a millimetre prints as a grey smudge and traces as a line of no width.
struct VectorDrawing {
  // The most pixels a drawing is drawn in: what Qt's image readers allocate by default, some
  // 256 MB.
  static constexpr qint64 kMaximumPixels = qint64{64} * 1024 * 1024;

  // The drawing in the file drawn at `pixelSize(its size)` pixels, its size being the one of
  // SVGDrawingSize, in the drawing's own proportion, by which it is placed and proportioned.
  // The user units its cut is made from (svgSourceRectangle) are stretched over the whole
  // picture, whatever its proportion, so a picture stretched over a box lands where the cut
  // does. A size of more than kMaximumPixels is brought down to that in the same
  // proportions. Nothing for a file that is not a drawing, or an empty size.
  static std::optional<QImage> draw(const QString& path,
                                    const std::function<QSize(QSizeF)>& pixelSize);
  // The same for the drawing whose document is `bytes`, as read from its file.
  static std::optional<QImage> draw(const QByteArray& bytes,
                                    const std::function<QSize(QSizeF)>& pixelSize);
};

}  // namespace glimra
