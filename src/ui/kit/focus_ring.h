#pragma once

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;
class QWidget;

namespace glimra {

// Whether `widget` is to show that it has the keyboard focus: it has it, and it came from the
// keyboard (Tab, a shortcut), as with Qt's own controls; a click does not ring a button.
bool showsFocusRing(const QWidget& widget);

// Draws the focus ring along `outline` (in the widget's coordinates, inside its rectangle)
// when `widget` shows one: a line in the palette's highlight colour, which stands out from
// every control's chrome in both looks.
void paintFocusRing(QPainter& painter, const QWidget& widget, const QPainterPath& outline);
// The ring along the widget's own rectangle with corners of `radius`.
void paintFocusRing(QPainter& painter, const QWidget& widget, qreal radius);
// The same rings in `colour`: for a control that tints its own palette's highlight, or is
// filled with a colour near it, on which a ring in the highlight would be lost.
void paintFocusRing(QPainter& painter, const QWidget& widget, const QPainterPath& outline,
                    const QColor& colour);
void paintFocusRing(QPainter& painter, const QWidget& widget, qreal radius, const QColor& colour);

}  // namespace glimra
