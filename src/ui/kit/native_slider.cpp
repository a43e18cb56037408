#include "ui/kit/native_slider.h"

#include <QPalette>
#include <QWheelEvent>
#include <cmath>

namespace glimra {

NativeSlider::NativeSlider(ValueRange range, const Color& tint, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), range_(range), tint_(tint) {
  setRange(0, steps);
  setFixedHeight(24);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The wheel never gives it the focus: scrolling past it must not start editing it.
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QSlider::valueChanged, this, [this](int position) {
    if (settingFromModel_) return;
    value_ = range_.lower + (range_.upper - range_.lower) * position / steps;
    emit valueEdited(value_);
  });
  connect(this, &QSlider::sliderPressed, this, [this] { emit editingChanged(true); });
  connect(this, &QSlider::sliderReleased, this, [this] { emit editingChanged(false); });
}

void NativeSlider::setDoubleValue(double value) {
  value_ = value;
  const double f = range_.lower < range_.upper
                       ? (range_.clamp(value) - range_.lower) / (range_.upper - range_.lower)
                       : 0;
  settingFromModel_ = true;
  setValue(static_cast<int>(std::lround(f * steps)));
  settingFromModel_ = false;
}

void NativeSlider::wheelEvent(QWheelEvent* event) {
  // A slider that only passes under the pointer while the pane scrolls keeps its value.
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  QSlider::wheelEvent(event);
}

void NativeSlider::paintEvent(QPaintEvent* event) {
  // The tint follows the look in which the slider is drawn.
  QPalette tinted = palette();
  tinted.setColor(QPalette::Highlight, tint_.resolved(appearanceOf(*this)));
  if (tinted != palette()) setPalette(tinted);
  QSlider::paintEvent(event);
}

}  // namespace glimra
