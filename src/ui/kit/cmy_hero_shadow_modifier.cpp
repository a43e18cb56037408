#include "ui/kit/cmy_hero_shadow_modifier.h"

#include <QPainter>

#include "ui/kit/soft_shadow.h"

namespace glimra {

void CMYHeroShadowModifier::paint(QPainter& painter, const QPainterPath& content,
                                  Appearance appearance) const {
  struct Layer {
    QColor color;
    QPointF offset;
  };
  // Back to front; their 0.2 pt blur is below what a pixel shows, so they are drawn sharp.
  const Layer layers[] = {
      {Color::cmyYellow().resolved(appearance), {0, 3}},
      {accent.resolved(appearance), {-3, 1.5}},
      {Color::cmyCyan().resolved(appearance), {3, -1.5}},
  };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Layer& layer : layers) painter.fillPath(content.translated(layer.offset), layer.color);
  QColor glow = accent.resolved(appearance);
  glow.setAlphaF(glow.alphaF() * 0.42f);
  paintSoftShadow(painter, content, glow, 14);
  painter.fillPath(content, Color::graphite50().resolved(appearance));
  painter.restore();
}

}  // namespace glimra
