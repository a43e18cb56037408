#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include "ui/kit/color.h"

class QPainter;

namespace glimra {

// The print progress views keep their console look whatever the desktop's: the theme
// colours are always taken in their dark member.
inline QColor consoleColor(const Color& color) {
  return color.resolved(Appearance::dark);
}

inline QColor consoleColor(const Color& color, qreal opacity) {
  QColor c = color.resolved(Appearance::dark);
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}

// The heavy display face of the panels' large titles, `size` pixels high.
QFont consoleDisplayFont(qreal size);

// A console panel's face: near-black with a one-point cyan border inside its edge.
void paintConsolePanel(QPainter& painter, const QRect& dirty, const QRect& bounds);

}  // namespace glimra
