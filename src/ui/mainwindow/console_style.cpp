/*
 * Builds the title font and paints the panel background that the console views share.
 */
#include "ui/mainwindow/console_style.h"

#include <QPainter>

namespace glimra {

QFont consoleDisplayFont(qreal size) {
  QFont font(QStringLiteral("Jost"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(qRound(size));
  font.setWeight(QFont::Black);
  return font;
}

void paintConsolePanel(QPainter& painter, const QRect& dirty, const QRect& bounds) {
  painter.fillRect(dirty, consoleColor(Color::graphite900()));
  painter.setPen(QPen(consoleColor(Color::cmyCyan()), 1));
  painter.setBrush(Qt::NoBrush);
  // A pen one wide straddles its path, so the half-point inset keeps the border inside the bounds.
  painter.drawRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace glimra
