#include "ui/kit/focus_ring_push_button.h"

#include <QPainter>

#include "ui/kit/focus_ring.h"

namespace glimra {

namespace {

// About the corners of the style's buttons.
constexpr qreal kCornerRadius = 4;

}  // namespace

void FocusRingPushButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  paintFocusRing(painter, *this, kCornerRadius);
}

}  // namespace glimra
