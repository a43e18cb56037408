#pragma once

#include <QPainterPath>

#include "ui/kit/color.h"

class QPainter;

namespace glimra {

// Sets a shape (text or a symbol, given as its outline) in a light colour over three offset
// copies in yellow, the accent and cyan, with a soft glow of the accent around it.
struct CMYHeroShadowModifier {
  Color accent;

  void paint(QPainter& painter, const QPainterPath& content, Appearance appearance) const;
};

}  // namespace glimra
