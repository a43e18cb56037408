/*
 * Draws the keyboard focus ring for the kit's widgets. The overloads funnel into the one taking an
 * outline and a colour, which alone checks whether a ring is due: a radius is first turned into an
 * outline, and a missing colour is taken from the palette.
 */
#include "ui/kit/focus_ring.h"

#include <QPainter>
#include <QWidget>

namespace glimra {

namespace {

constexpr qreal kRingWidth = 2;

void drawRing(QPainter& painter, const QPainterPath& outline, const QColor& colour) {
  painter.save();
  // Keeps the ring at full strength when the caller has painted its control faded.
  painter.setOpacity(1);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, kRingWidth));
  painter.drawPath(outline);
  painter.restore();
}

QPainterPath roundedRing(const QWidget& widget, qreal radius) {
  // The pen straddles its path, so insetting by half its width puts the ring's outer edge on the
  // widget's; a radius of 8 becomes 7 along the middle of the line.
  const qreal inset = kRingWidth / 2;
  const QRectF ring = QRectF(widget.rect()).adjusted(inset, inset, -inset, -inset);
  QPainterPath outline;
  outline.addRoundedRect(ring, std::max<qreal>(0, radius - inset),
                         std::max<qreal>(0, radius - inset));
  return outline;
}

}  // namespace

bool showsFocusRing(const QWidget& widget) {
  return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintFocusRing(QPainter& painter, const QWidget& widget, const QPainterPath& outline) {
  paintFocusRing(painter, widget, outline,
                 widget.palette().color(QPalette::Active, QPalette::Highlight));
}

void paintFocusRing(QPainter& painter, const QWidget& widget, const QPainterPath& outline,
                    const QColor& colour) {
  if (!showsFocusRing(widget)) return;
  drawRing(painter, outline, colour);
}

void paintFocusRing(QPainter& painter, const QWidget& widget, qreal radius) {
  paintFocusRing(painter, widget, roundedRing(widget, radius));
}

void paintFocusRing(QPainter& painter, const QWidget& widget, qreal radius, const QColor& colour) {
  paintFocusRing(painter, widget, roundedRing(widget, radius), colour);
}

}  // namespace glimra
