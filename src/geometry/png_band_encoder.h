#pragma once

#include <QByteArray>
#include <QImage>

namespace glimra {

// A PNG of `image` (8-bit RGBA, straight alpha) compressed in bands of rows on all cores:
// each band is deflated on its own and the bands are joined into the one stream the format
// holds. A twelve-megapixel cut-out is written in a fraction of the time one thread takes,
// for a file a little larger. Empty when the image is null or too large for the format.
QByteArray encodePNGInBands(const QImage& image);

}  // namespace glimra
