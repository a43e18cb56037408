#include "ui/inspector/reset_button.h"

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

ResetButton::ResetButton(QWidget* parent) : QAbstractButton(parent) {
  setToolTip(QStringLiteral("Reset to defaults"));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(toolTip());
  // Tab reaches it as any button, Space presses it; a click leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
}

void ResetButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal opacity = isDown() ? 0.35 : 0.55;
  const QImage symbol =
      symbols_.image(QStringLiteral("arrow.counterclockwise"), 10,
                     Color::primary(opacity).resolved(appearanceOf(*this)), devicePixelRatioF());
  painter.drawImage(QRectF((width() - 10) / 2.0, (height() - 10) / 2.0, 10, 10), symbol);
  paintFocusRing(painter, *this, height() / 2.0);
}

}  // namespace glimra
