/*
 * Turns a mouse drag into new pane widths. A left press notes the position, moves beyond the
 * threshold start the drag and report widths through onDrag_, and the release clears it all. The
 * grip resizes nothing itself, and it paints only while hovered or dragged.
 */
#include "ui/mainwindow/resize_grip.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/kit/color.h"
#include "ui/kit/hover_repaint.h"

namespace glimra {

ResizeGrip::ResizeGrip(GripEdge edge, std::function<void(double)> onDrag,
                       std::function<double()> currentValue, QWidget* parent)
    : QWidget(parent),
      edge_(edge),
      onDrag_(std::move(onDrag)),
      currentValue_(std::move(currentValue)) {
  setCursor(Qt::SplitHCursor);
  repaintOnHover(*this);
}

void ResizeGrip::paintEvent(QPaintEvent*) {
  const double opacity = (underMouse() || isDragging_) ? 0.75 : 0;
  if (opacity == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = isDragging_ ? 1.08 : (underMouse() ? 1.02 : 1.0);
  // For a grip 224 tall the strip is 200, drawn 204 tall on hover and 216 while dragging.
  const QRectF strip = QRectF(rect()).adjusted(0, 12, 0, -12);
  const double height = strip.height() * scale;
  // On the boundary: a trailing grip starts a point inside its pane, a leading one is centred.
  const double boundary = edge_ == GripEdge::trailing ? 1 : width() / 2.0;
  const QRectF capsule(boundary - 1, strip.center().y() - height / 2, 2, height);
  QColor magenta = Color::cmyMagenta().resolved(Appearance::light);
  QLinearGradient gradient(capsule.topLeft(), capsule.bottomLeft());
  const auto at = [&magenta](double alpha) {
    QColor c = magenta;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
  };
  // The line fades in over its first third and out over its last.
  gradient.setColorAt(0, at(0));
  gradient.setColorAt(1.0 / 3, at(opacity));
  gradient.setColorAt(2.0 / 3, at(opacity));
  gradient.setColorAt(1, at(0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawRoundedRect(capsule, 1, 1);
}

void ResizeGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Global, because the grip may move with the edge it drags, which would shift local positions
  // under a still pointer.
  pressPosition_ = event->globalPosition();
}

void ResizeGrip::mouseMoveEvent(QMouseEvent* event) {
  if (!pressPosition_) return;
  const QPointF travel = event->globalPosition() - *pressPosition_;
  // Tested only until the drag starts, so moving back near the press point still reports widths.
  if (!isDragging_ && std::hypot(travel.x(), travel.y()) < panes::gripDragThreshold) return;
  isDragging_ = true;
  // Read once per drag: travel counts from the press, so adding it to an already changed width
  // would count it twice.
  if (!startValue_) startValue_ = currentValue_();
  onDrag_(gripDragWidth(edge_, *startValue_, travel.x()));
  update();
}

void ResizeGrip::mouseReleaseEvent(QMouseEvent*) {
  pressPosition_.reset();
  startValue_.reset();
  isDragging_ = false;
  update();
}

}  // namespace glimra
