/*
 * Sizes and paints a button entirely from its Look. The static colour functions choose fill,
 * stroke and text from the active, enabled and hovered flags, and paintEvent() asks them anew each
 * time, so a change of state needs only a repaint. sizeHint() and paintEvent() share the label
 * font and the spacing constants; they must change together or the label no longer fits the shape.
 */
#include "ui/mainwindow/progress_console_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/key_step.h"
#include "ui/kit/symbol_image.h"
#include "ui/mainwindow/console_style.h"

namespace glimra {
namespace {

constexpr qreal kSymbolSize = 10;
constexpr qreal kSpacing = 5;
// Room around the shape for the hover glow and growth.
constexpr qreal kMargin = 4;

QColor at(const Color& color, double opacity) {
  return consoleColor(color, opacity);
}

}  // namespace

// The corner radius stays at its default because a capsule takes half its height instead.
ProgressConsoleButton::Look ProgressConsoleButton::capsuleLook(const QString& title,
                                                               const Color& tint, bool active,
                                                               qreal horizontalPadding,
                                                               qreal verticalPadding) {
  Look look;
  look.title = title;
  look.tint = tint;
  look.weight = QFont::Bold;
  look.tracking = 1.2;
  look.horizontalPadding = horizontalPadding;
  look.verticalPadding = verticalPadding;
  look.active = active;
  look.capsule = true;
  return look;
}

ProgressConsoleButton::ProgressConsoleButton(Look look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
  // The base class holds the title too, for accessibility and text(); painting reads it from the
  // look.
  setText(look_.title);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt send the hover events on which event() repaints.
  setAttribute(Qt::WA_Hover);
  // Tab reaches it; a click leaves the keys where they were.
  setFocusPolicy(Qt::TabFocus);
}

void ProgressConsoleButton::setLook(Look look) {
  look_ = std::move(look);
  setText(look_.title);
  // A new title, symbol or padding can change the size hint, so the layout has to ask again.
  updateGeometry();
  update();
}

QColor ProgressConsoleButton::fillColor(const Look& look, bool enabled, bool hovered) {
  if (!enabled) return Qt::transparent;
  // Disabled has already won; active comes before hover, so an active button is filled even when
  // fillOnHover is off.
  if (look.active) return at(look.tint, hovered ? 0.18 : 0.08);
  if (look.fillOnHover && hovered) return at(look.tint, 0.1);
  return Qt::transparent;
}

QColor ProgressConsoleButton::strokeColor(const Look& look, bool enabled, bool hovered) {
  // paintEvent() also fades a disabled button to 0.42, so this edge ends up at 0.5 * 0.42 = 0.21.
  if (!enabled) return at(Color::graphite600(), 0.5);
  if (!look.active && !hovered) return at(Color::graphite600(), 1);
  return at(look.tint, hovered ? 0.8 : 0.5);
}

QColor ProgressConsoleButton::textColor(const Look& look, bool enabled, bool hovered) {
  // An active button keeps its tint when disabled and is told apart by the fading alone.
  return (look.active || (enabled && hovered)) ? at(look.tint, 1) : at(Color::graphite400(), 1);
}

QFont ProgressConsoleButton::labelFont() const {
  QFont font = monoFont(look_.capsule ? 11 : 10, look_.weight);
  font.setLetterSpacing(QFont::AbsoluteSpacing, look_.tracking);
  return font;
}

QSize ProgressConsoleButton::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  // A title 60 wide with padding 10 and a symbol needs 60 + 20 + 15 = 95, and 103 with the
  // margins.
  qreal width = metrics.horizontalAdvance(look_.title) + 2 * look_.horizontalPadding;
  if (!look_.systemImage.isEmpty()) width += kSymbolSize + kSpacing;
  // The minimum height is that of the shape; the margins come on top.
  const qreal height = std::max(look_.minHeight, metrics.height() + 2 * look_.verticalPadding);
  return QSize(qCeil(width + 2 * kMargin), qCeil(height + 2 * kMargin));
}

bool ProgressConsoleButton::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave ||
      event->type() == QEvent::EnabledChange) {
    update();
  }
  return QAbstractButton::event(event);
}

void ProgressConsoleButton::keyPressEvent(QKeyEvent* event) {
  // A key not taken as Return goes to the base class, which handles Space.
  if (!clickedByReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void ProgressConsoleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool enabled = isEnabled();
  const bool hovered = isHovered();
  if (!enabled) painter.setOpacity(0.42);
  QRectF shapeRect = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (hovered) {
    // Grown by 4 % about the centre.
    const QPointF centre = shapeRect.center();
    // Moving the centre to the origin and back keeps it fixed while scaling: a shape 100 wide
    // gains 2 on each side, out of the margin. Everything painted afterwards grows too, label and
    // focus ring included.
    painter.translate(centre);
    painter.scale(1.04, 1.04);
    painter.translate(-centre);
  }
  const qreal radius = look_.capsule ? shapeRect.height() / 2 : look_.cornerRadius;
  QPainterPath shape;
  shape.addRoundedRect(shapeRect, radius, radius);
  if (hovered) {
    // Strokes 7.5, 5 and 2.5 wide overlap, so the glow is strongest at the edge, about 0.25, and
    // fades outwards. Half of the widest, 3.75, falls outside the shape and stays within the
    // margin of 4 before scaling.
    QColor glow = at(look_.tint, 0.28 / 3);
    for (int ring = 3; ring >= 1; --ring) painter.strokePath(shape, QPen(glow, ring * 2.5));
  }
  painter.fillPath(shape, fillColor(look_, enabled, hovered));
  QPainterPath edge;
  // Inset by half the pen's width, so the 1-wide line lies inside the shape; the radius shrinks
  // equally to keep the corners concentric.
  edge.addRoundedRect(shapeRect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
  painter.strokePath(edge, QPen(strokeColor(look_, enabled, hovered), 1));

  const QColor color = textColor(look_, enabled, hovered);
  const QFont font = labelFont();
  const qreal textWidth = QFontMetricsF(font).horizontalAdvance(look_.title);
  const qreal contentWidth = textWidth + (look_.systemImage.isEmpty() ? 0 : kSymbolSize + kSpacing);
  // Symbol and title are centred as one group, then drawn from its left end.
  qreal x = shapeRect.center().x() - contentWidth / 2;
  if (!look_.systemImage.isEmpty()) {
    const QImage symbol = symbolImage(look_.systemImage, kSymbolSize, color, devicePixelRatioF());
    painter.drawImage(QRectF(x, shapeRect.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize),
                      symbol);
    x += kSymbolSize + kSpacing;
  }
  painter.setFont(font);
  painter.setPen(color);
  // The 2 extra keep rounding from clipping the last letter; with left alignment they do not shift
  // the text.
  painter.drawText(QRectF(x, shapeRect.top(), textWidth + 2, shapeRect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, look_.title);
  // The ring just outside the shape, in the room left for the glow.
  QPainterPath ring;
  ring.addRoundedRect(shapeRect.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
  paintFocusRing(painter, *this, ring);
}

}  // namespace glimra
