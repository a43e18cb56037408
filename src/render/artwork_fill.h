#pragma once

#include <QSizeF>

#include "model/sticker.h"

namespace glimra {

// The size a sticker's artwork fills its placement's box at, before the placement's own
// artwork scale: a drawing is stretched over the box, as its cut is mapped onto it, so the
// knife follows the ink whatever the box's proportion; a picture of `image` covers the box in
// its own proportion, what sticks out cut off. The print, the exports and the canvas all size
// artwork by this.
QSizeF artworkFillSize(const Sticker& sticker, QSizeF image, QSizeF box);

// `image` scaled to cover `box` in its own proportion: the larger of the two ratios.
QSizeF coverSize(QSizeF image, QSizeF box);

}  // namespace glimra
