#include "ui/mainwindow/console_style.h"

#include <QPainter>

namespace glimra {

void paintConsolePanel(QPainter& painter, const QRect& dirty, const QRect& bounds) {
  painter.fillRect(dirty, consoleColor(Color::graphite900()));
  painter.setPen(QPen(consoleColor(Color::cmyCyan()), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace glimra
