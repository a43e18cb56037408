#pragma once

#include <QRectF>
#include <QString>

#include "ui/kit/color.h"

class QPainter;

namespace glimra {

class SymbolCache;

// The small round icon button of the inspector's rows: a symbol in a 20-point circle that
// lights up in its tint under the pointer. This is its look; `RowIconButtonView` is the
// button as a widget, and the placement list draws it straight into its own rows.
struct RowIconButton {
  QString symbol;
  Color tint;
  QString tooltip;
  bool destructive = false;

  static constexpr qreal side = 20;
  // How far the hover shadow reaches beyond the circle.
  static constexpr qreal shadowRadius = 5;

  // The symbol's opacity at rest: destructive buttons are dimmer.
  qreal restingOpacity() const { return destructive ? 0.72 : 0.82; }
  // `hover` runs from 0 (pointer outside) to 1 (pointer over); values in between are the
  // steps of the hover animation. The shadow lies outside `box`, so whoever owns the space
  // around the button paints it, before the button.
  void paint(QPainter& painter, const QRectF& box, qreal hover, Appearance appearance,
             SymbolCache& symbols) const;
  void paintShadow(QPainter& painter, const QRectF& box, qreal hover, Appearance appearance) const;

  friend bool operator==(const RowIconButton&, const RowIconButton&) = default;
};

}  // namespace glimra
