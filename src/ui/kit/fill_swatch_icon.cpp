/*
 * Draws a colour as a small outlined circle on a transparent pixmap and wraps it as an icon.
 */
#include "ui/kit/fill_swatch_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace glimra {

QIcon fillSwatchIcon(const QColor& color) {
  constexpr int kSide = 13;
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
  // A ratio of 2 allocates 26 x 26 pixels, while the drawing below stays in 13-point coordinates.
  QPixmap pixmap(QSize(kSide, kSide) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(color);
  painter.setPen(QPen(QColor(0, 0, 0, 64), 0.5));
  painter.drawEllipse(QRectF(0.5, 0.5, kSide - 1, kSide - 1));
  painter.end();
  return QIcon(pixmap);
}

}  // namespace glimra
