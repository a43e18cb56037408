#include "ui/inspector/row_icon_button.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/inspector/symbol_cache.h"
#include "ui/kit/soft_shadow.h"

namespace glimra {

namespace {

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(alpha);
  return color;
}

// The circle grows by 8 % under the pointer, about its centre.
QRectF scaled(const QRectF& box, qreal hover) {
  const qreal scale = 1 + 0.08 * hover;
  const QSizeF size = box.size() * scale;
  return {box.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

}  // namespace

void RowIconButton::paint(QPainter& painter, const QRectF& box, qreal hover, Appearance appearance,
                          SymbolCache& symbols) const {
  // A spring may overshoot a little; the look stays between its two ends.
  const qreal h = std::clamp<qreal>(hover, 0, 1);
  const QColor color = tint.resolved(appearance);
  const QRectF circle = scaled(box, h);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (h > 0) {
    painter.setBrush(withAlpha(color, color.alphaF() * 0.14 * h));
    // The ring lies inside the circle.
    painter.setPen(QPen(withAlpha(color, color.alphaF() * 0.42 * h), 0.6));
    painter.drawEllipse(circle.adjusted(0.3, 0.3, -0.3, -0.3));
  }
  // The symbol is rendered once at its largest size and drawn smaller and fainter: the cache
  // then holds one image per button whatever step of the animation is drawn.
  const qreal largest = 11.5 * 1.08;
  const qreal size = (10.5 + h) * (1 + 0.08 * h);
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QImage& image = symbols.image(symbol, largest, color, dpr);
  const QRectF target(circle.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(painter.opacity() * (restingOpacity() + (1 - restingOpacity()) * h));
  painter.drawImage(target, image);
  painter.restore();
}

void RowIconButton::paintShadow(QPainter& painter, const QRectF& box, qreal hover,
                                Appearance appearance) const {
  const qreal h = std::clamp<qreal>(hover, 0, 1);
  if (h <= 0) return;
  const QColor color = tint.resolved(appearance);
  QPainterPath circle;
  circle.addEllipse(scaled(box, h));
  paintSoftShadow(painter, circle, withAlpha(color, color.alphaF() * 0.26 * h), shadowRadius);
}

}  // namespace glimra
