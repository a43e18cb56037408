/*
 * Turns a button's style and its prominent, hovered and enabled flags into colours, and paints the
 * glass background with its border. The colours are resolved against the appearance only while
 * painting.
 */
#include "ui/kit/glim_button_chrome.h"

#include <QPainter>

#include "ui/kit/glass_shape.h"

namespace glimra {

Color GlimButtonChrome::textColor() const {
  if (!prominent) return style.foreground;
  return style.prominentForeground.value_or(GlimControlStyle::onAccentText());
}

Color GlimButtonChrome::fillColor() const {
  if (prominent) return style.tint.withOpacity(isHovered ? 1.0 : 0.9);
  return style.surface.withOpacity(isHovered ? 0.98 : 0.86);
}

// A plain border changes colour on hover, from the neutral stroke to a faint tint, whereas a
// prominent one keeps its tint and only gains opacity.
Color GlimButtonChrome::borderColor() const {
  if (prominent) return style.tint.withOpacity(isHovered ? 0.82 : 0.62);
  return isHovered ? style.tint.withOpacity(0.32) : style.stroke;
}

void GlimButtonChrome::paintBackground(QPainter& painter, const QRectF& rect,
                                       Appearance appearance) const {
  const GlassShape shape = GlassShape::chrome(rect, style.cornerRadius);
  const QPainterPath outline = shape.path();
  paintGlass(painter, shape, appearance,
             [&](QPainter& p) { p.fillPath(outline, fillColor().resolved(appearance)); });
  // The save and restore keep the render hint from leaking into the caller's painter. The border
  // is a filled path rather than a pen stroke.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(insideBorderRing(outline, shape.path(borderWidth)),
                   borderColor().resolved(appearance));
  painter.restore();
}

}  // namespace glimra
