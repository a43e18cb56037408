#include "ui/inspector/row_icon_button.h"

#include <QPainter>

#include "ui/inspector/symbol_cache.h"

namespace glimra {

void RowIconButton::paint(QPainter& painter, const QRectF& box, bool hovered, Appearance appearance,
                          SymbolCache& symbols) const {
  const QColor color = tint.resolved(appearance);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (hovered) {
    QColor fill = color;
    fill.setAlphaF(0.14);
    QColor ring = color;
    ring.setAlphaF(0.42);
    painter.setBrush(fill);
    painter.setPen(QPen(ring, 0.6));
    painter.drawEllipse(box.adjusted(0.3, 0.3, -0.3, -0.3));
  }
  QColor symbolColor = color;
  if (!hovered) symbolColor.setAlphaF(color.alphaF() * restingOpacity());
  const qreal size = hovered ? 11.5 : 10.5;
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QImage& image = symbols.image(symbol, size, symbolColor, dpr);
  const QRectF target(box.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
  painter.drawImage(target, image);
  painter.restore();
}

}  // namespace glimra
