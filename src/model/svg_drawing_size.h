#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QSizeF>
#include <optional>

#include "model/geometry_types.h"

namespace glimra {

// The size a drawing (an SVG file) is drawn, placed and traced by, in its own proportion.
// Qt's reader states a drawing's size in whole pixels cut down from the document's width and
// height: 46 x 31 for one of 13 x 9 mm (46.06 x 31.89), 2.7 % wider than it is tall. Drawn to
// cover a box of the drawing's proportion by that, a drawing 80 mm wide printed a millimetre
// past the box on both sides, where the knife, which follows its vectors, cut into the ink.
// Every use of a drawing's size takes it from here.
struct SVGDrawingSize {
  // The document's own size, unrounded, from its outermost element: its width and height
  // (a percentage taken of the view box's side), else its view box, in user units. Nothing
  // when it states neither or is not an SVG document; only the outermost element is read.
  static std::optional<Size> ofDocument(QIODevice& device);

  // The size of the drawing whose document is `data` and for which Qt states `stated` (its
  // renderer's default size, which is what its reader states): that size (by which the drawing
  // has always been placed) brought to the document's own proportion, its longer side kept. The
  // stated size when the document's own is not known (a compressed drawing, one that states no
  // size of its own). Nothing when Qt states no size.
  static std::optional<QSizeF> of(QSize stated, const QByteArray& data);

  // `stated` in the proportion of `own`, its longer side kept; `stated` itself when `own`
  // gives no usable proportion.
  static QSizeF inProportion(QSizeF stated, std::optional<Size> own);
};

}  // namespace glimra
