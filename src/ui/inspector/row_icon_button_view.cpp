/*
 * Draws a round button whose look moves between rest and hover. Enter and leave events go through
 * setHovered(), which sends the spring towards 1 or 0. Each step of the spring calls
 * repaintWithShadow(), and paintEvent() then reads the spring's current value. A changed look
 * takes the same repaint path.
 */
#include "ui/inspector/row_icon_button_view.h"

#include <QEnterEvent>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/spring_animation.h"

namespace glimra {

namespace {

constexpr Spring hoverSpring{0.16, 0.74};

}  // namespace

RowIconButtonView::RowIconButtonView(QWidget* parent)
    : QAbstractButton(parent),
      hover_(new SpringAnimation(
          hoverSpring, [this](double) { repaintWithShadow(); }, this)) {
  setFixedSize(sizeHint());
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

void RowIconButtonView::setLook(const RowIconButton& look) {
  if (look == look_) return;
  look_ = look;
  setToolTip(look_.tooltip);
  setAccessibleName(look_.tooltip);
  repaintWithShadow();
}

qreal RowIconButtonView::hoverProgress() const {
  return hover_->value();
}

QSize RowIconButtonView::sizeHint() const {
  const int side = static_cast<int>(RowIconButton::side);
  return {side, side};
}

void RowIconButtonView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  look_.paint(painter, QRectF(rect()), hover_->value(), appearanceOf(*this), symbols_);
}

bool RowIconButtonView::hitButton(const QPoint& pos) const {
  // Taken from the QRectF centre, as QRect::center() rounds to whole pixels. With a side of 20 the
  // limit is 100: an offset of (6, 8) hits, (8, 8) at 128 misses.
  const QPointF offset = QPointF(pos) - QRectF(rect()).center();
  return QPointF::dotProduct(offset, offset) <= RowIconButton::side * RowIconButton::side / 4;
}

void RowIconButtonView::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  setHovered(true);
}

void RowIconButtonView::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  setHovered(false);
}

void RowIconButtonView::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  hover_->animateTo(hovered ? 1 : 0);
}

void RowIconButtonView::repaintWithShadow() {
  update();
  if (QWidget* owner = parentWidget()) {
    // geometry() is in the parent's coordinates, as owner->update() needs. A shadow radius of 4
    // gives a reach of 10 on each side.
    const int reach = static_cast<int>(RowIconButton::shadowRadius * 2 + 2);
    owner->update(geometry().adjusted(-reach, -reach, reach, reach));
  }
}

}  // namespace glimra
