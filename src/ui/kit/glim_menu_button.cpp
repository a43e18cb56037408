/*
 * Adds a pull-down menu to the button: a click pops it up, and a chevron fills the space the base
 * class reserves.
 */
#include "ui/kit/glim_menu_button.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace glimra {

GlimMenuButton::GlimMenuButton(const QString& text, GlimControlWidth width,
                               const GlimControlStyle& style, bool prominent, QWidget* parent)
    : GlimButton(text, width, style, prominent, parent), menu_(new QMenu(this)) {
  connect(this, &QAbstractButton::clicked, this,
          [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
}

void GlimMenuButton::paintTrailing(QPainter& painter, const QRectF& area,
                                   const QColor& color) const {
  // In a 12 wide area the shifted chevron spans 5 to 11.
  const QPointF c = area.center() + QPointF(2, 0);
  QPainterPath chevron;
  chevron.moveTo(c + QPointF(-3, -1.5));
  chevron.lineTo(c + QPointF(0, 1.5));
  chevron.lineTo(c + QPointF(3, -1.5));
  painter.save();
  painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(chevron);
  painter.restore();
}

}  // namespace glimra
