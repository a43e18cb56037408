/*
 * Gives drawings the box itself and pictures a covering size: 100 x 50 over 20 x 20 gives 40 x 20.
 */
#include "render/artwork_fill.h"

#include <algorithm>

namespace glimra {

QSizeF artworkFillSize(const Sticker& sticker, QSizeF image, QSizeF box) {
  return sticker.imageIsDrawing() ? box : coverSize(image, box);
}

QSizeF coverSize(QSizeF image, QSizeF box) {
  return image * std::max(box.width() / image.width(), box.height() / image.height());
}

}  // namespace glimra
