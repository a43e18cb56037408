#pragma once

#include <QRectF>
#include <QString>

#include "ui/kit/color.h"

class QPainter;

namespace glimra {

class SymbolCache;

// The small round icon button of the inspector's rows: a symbol in a 20-point circle that
// lights up in its tint under the pointer. Drawn by the row that owns it, which also does the
// hit test and the tooltip.
struct RowIconButton {
  QString symbol;
  Color tint;
  QString tooltip;
  bool destructive = false;

  static constexpr qreal side = 20;

  // The symbol's opacity at rest: destructive buttons are dimmer.
  qreal restingOpacity() const { return destructive ? 0.72 : 0.82; }
  void paint(QPainter& painter, const QRectF& box, bool hovered, Appearance appearance,
             SymbolCache& symbols) const;
};

}  // namespace glimra
