#pragma once

#include <QColor>
#include <QIcon>

namespace glimra {

// A 13 x 13 point swatch of a colour for a menu item: a circle with a thin grey outline.
QIcon fillSwatchIcon(const QColor& color);

}  // namespace glimra
