/*
 * Applies a width rule to a widget, rounding to whole pixels.
 */
#include "ui/kit/glim_control_width.h"

#include <QWidget>
#include <cmath>

namespace glimra {
namespace {

int pixels(qreal points) {
  return static_cast<int>(std::lround(points));
}

}  // namespace

void GlimControlWidth::apply(QWidget& control) const {
  if (isFixed) {
    control.setFixedWidth(pixels(width));
    return;
  }
  // A missing bound is reset to Qt's default, which also lifts a fixed width set by an earlier
  // call.
  control.setMinimumWidth(min ? pixels(*min) : 0);
  control.setMaximumWidth(max ? pixels(*max) : QWIDGETSIZE_MAX);
  control.setSizePolicy(QSizePolicy::Expanding, control.sizePolicy().verticalPolicy());
}

}  // namespace glimra
