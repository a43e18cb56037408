/*
 * Implements a slider as a hand-drawn track or a native control, both wrapped in the same labelled
 * row. On the drawn track, mouse events update the value and emit signals, while two springs
 * animate the thumb's width and request repaints. Each drag is bracketed by editingChanged(true)
 * and editingChanged(false), with valueEdited in between. The outer widget forwards these signals
 * from whichever control it created.
 */
#include "ui/kit/glim_slider.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/glass_shape.h"
#include "ui/kit/glim_labeled_control.h"
#include "ui/kit/native_slider.h"
#include "ui/kit/soft_shadow.h"
#include "ui/kit/spring_animation.h"

namespace glimra {
namespace {

QColor withAlpha(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace

GlimSliderTrack::GlimSliderTrack(double value, ValueRange range, const GlimControlStyle& style,
                                 QWidget* parent)
    : QWidget(parent),
      value_(value),
      range_(range),
      style_(style),
      dragSpring_(new SpringAnimation(
          {0.2, 0.78}, [this](double) { update(); }, this)),
      hoverSpring_(new SpringAnimation(
          {0.22, 0.76}, [this](double) { update(); }, this)) {
  setFixedHeight(static_cast<int>(GlimSliderGeometry::height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Makes Qt repaint the widget when the pointer enters or leaves, so the colours that depend on
  // hovered_ follow.
  setAttribute(Qt::WA_Hover);
}

// Does not emit valueEdited, so setting the value from code is not reported as a user edit.
void GlimSliderTrack::setValue(double value) {
  if (value == value_) return;
  value_ = value;
  update();
}

qreal GlimSliderTrack::thumbWidth() const {
  // Each spring carries the growth its own state causes: 8 pt for hover, 6 more for a drag.
  return 20 + 8 * hoverSpring_->value() + 6 * dragSpring_->value();
}

// Paints from back to front: track, fill, thumb shadows, thumb glass and thumb border. Colours
// switch at once with the hover and drag flags; only the thumb's width is animated.
void GlimSliderTrack::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const bool engaged = dragging_ || hovered_;
  const qreal w = width();
  const qreal h = GlimSliderGeometry::height;
  const qreal trackTop = (h - GlimSliderGeometry::trackHeight) / 2;
  const QColor tint = style_.tint.resolved(appearance);

  const GlassShape track =
      GlassShape::capsule(QRectF(0, trackTop, w, GlimSliderGeometry::trackHeight));
  const QPainterPath trackPath = track.path();
  paintGlass(painter, track, appearance, [&](QPainter& p) {
    p.fillPath(trackPath, withAlpha(style_.track.resolved(appearance), engaged ? 0.95 : 0.72));
  });

  const QPointF centre = GlimSliderGeometry::thumbCentre(value_, range_, w);
  // At least as wide as the track is high, so the capsule keeps its round ends when the value is
  // near the minimum.
  const qreal fillWidth = std::max<qreal>(centre.x(), GlimSliderGeometry::trackHeight);
  const GlassShape fill =
      GlassShape::capsule(QRectF(0, trackTop, fillWidth, GlimSliderGeometry::trackHeight));
  QLinearGradient fillGradient(0, 0, fillWidth, 0);
  fillGradient.setColorAt(0, tint);
  fillGradient.setColorAt(1, withAlpha(tint, engaged ? 0.86 : 0.72));
  const QPainterPath fillPath = fill.path();
  paintGlass(painter, fill, appearance, [&](QPainter& p) { p.fillPath(fillPath, fillGradient); });

  // The width grows equally on both sides of the centre, so the animation does not shift the thumb
  // off its value.
  const qreal thumbW = thumbWidth();
  const QRectF thumbRect(centre.x() - thumbW / 2, centre.y() - GlimSliderGeometry::thumbHeight / 2,
                         thumbW, GlimSliderGeometry::thumbHeight);
  const GlassShape thumb = GlassShape::chrome(thumbRect, 10);
  const QPainterPath thumbPath = thumb.path();
  paintSoftShadow(painter, thumbPath, QColor::fromRgbF(0, 0, 0, engaged ? 0.2f : 0.12f),
                  engaged ? 7 : 4, QPointF(0, 1));
  paintSoftShadow(painter, thumbPath, withAlpha(tint, engaged ? 0.36 : 0.18), engaged ? 8 : 4);
  QLinearGradient sheen(thumbRect.topLeft(), thumbRect.bottomRight());
  sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, engaged ? 0.34f : 0.26f));
  sheen.setColorAt(1, withAlpha(tint, dragging_ ? 0.24 : hovered_ ? 0.18 : 0.12));
  // The thumb is a capsule-shaped glass piece: its 10 pt corners make it one.
  paintGlass(painter, GlassShape::capsule(thumbRect), appearance, [&](QPainter& p) {
    p.fillPath(thumbPath, sheen);
    p.fillPath(thumbPath, withAlpha(tint, dragging_ ? 0.12 : hovered_ ? 0.08 : 0.04));
  });
  painter.fillPath(insideBorderRing(thumbPath, thumb.path(0.9)),
                   QColor::fromRgbF(1, 1, 1, engaged ? 0.72f : 0.52f));
}

// The value is stored before the signal, so a slot that reads it back gets the new one.
void GlimSliderTrack::dragTo(qreal x) {
  value_ = GlimSliderGeometry::valueAt(x, width(), range_);
  update();
  emit valueEdited(value_);
}

void GlimSliderTrack::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (!dragging_) {
    // The start of editing is announced before the first value, which dragTo() sends below. The
    // press alone already moves the value to the pointer.
    dragging_ = true;
    dragSpring_->animateTo(1);
    emit editingChanged(true);
  }
  dragTo(event->position().x());
}

void GlimSliderTrack::mouseMoveEvent(QMouseEvent* event) {
  // The flag limits this to drags begun with the left button.
  if (dragging_) dragTo(event->position().x());
}

// The value stays as the last press or move left it; the release only ends the drag. Clearing the
// flag first means a slot of editingChanged(false) runs with the drag already over.
void GlimSliderTrack::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  dragSpring_->animateTo(0);
  update();
  emit editingChanged(false);
}

void GlimSliderTrack::setHovered(bool hovered) {
  hovered_ = hovered;
  hoverSpring_->animateTo(hovered ? 1 : 0);
}

void GlimSliderTrack::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void GlimSliderTrack::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(false);
}

// Creates just one of the two controls. value() and setValue() choose by whether track_ is set, so
// it must stay null when the native slider is in use.
GlimSlider::GlimSlider(double value, ValueRange range, const std::optional<QString>& label,
                       const std::optional<QString>& trailingText, GlimControlWidth width,
                       const GlimControlStyle& style, bool useNativeControl, QWidget* parent)
    : QWidget(parent) {
  QWidget* control = nullptr;
  if (useNativeControl) {
    native_ = new NativeSlider(range, style.tint);
    native_->setDoubleValue(value);
    connect(native_, &NativeSlider::valueEdited, this, &GlimSlider::valueEdited);
    connect(native_, &NativeSlider::editingChanged, this, &GlimSlider::editingChanged);
    control = native_;
  } else {
    track_ = new GlimSliderTrack(value, range, style);
    connect(track_, &GlimSliderTrack::valueEdited, this, &GlimSlider::valueEdited);
    connect(track_, &GlimSliderTrack::editingChanged, this, &GlimSlider::editingChanged);
    control = track_;
  }
  // The control was made without a parent; the row moves it into its frame, which takes ownership.
  row_ = new GlimLabeledControl(label, trailingText, width, control, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(row_);
  setSizePolicy(row_->sizePolicy());
}

double GlimSlider::value() const {
  return track_ ? track_->value() : native_->doubleValue();
}

void GlimSlider::setValue(double value) {
  if (track_) {
    track_->setValue(value);
  } else {
    native_->setDoubleValue(value);
  }
}

void GlimSlider::setTrailingText(const QString& text) {
  row_->setTrailingText(text);
}

// The row's policy switches between Fixed and Expanding with the width, so the copy taken in the
// constructor has to be renewed, and the surrounding layout told.
void GlimSlider::setControlWidth(GlimControlWidth width) {
  row_->setControlWidth(width);
  setSizePolicy(row_->sizePolicy());
  updateGeometry();
}

}  // namespace glimra
