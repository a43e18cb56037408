#include "ui/kit/appearance.h"

#include <QPalette>
#include <QWidget>

namespace glimra {

Appearance appearanceOf(const QPalette& palette) {
  const int window = palette.color(QPalette::Window).lightness();
  const int text = palette.color(QPalette::WindowText).lightness();
  return window < text ? Appearance::dark : Appearance::light;
}

Appearance appearanceOf(const QWidget& widget) {
  return appearanceOf(widget.palette());
}

QPalette paletteFor(Appearance appearance) {
  if (appearance == Appearance::light) {
    QPalette palette(QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, QColor(14, 10, 20));
    palette.setColor(QPalette::Text, QColor(14, 10, 20));
    palette.setColor(QPalette::Base, Qt::white);
    return palette;
  }
  QPalette palette(QColor(30, 30, 32));
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::ButtonText, Qt::white);
  palette.setColor(QPalette::Base, QColor(20, 20, 27));
  return palette;
}

}  // namespace glimra
