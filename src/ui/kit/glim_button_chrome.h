#pragma once

#include <QMarginsF>
#include <QRectF>

#include "ui/kit/glim_control_style.h"

class QPainter;

namespace glimra {

// The rounded glassy look of buttons and menu buttons, with its hover and disabled states.
struct GlimButtonChrome {
  GlimControlStyle style;
  bool prominent = false;
  bool isHovered = false;
  bool isEnabled = true;

  static constexpr QMarginsF padding{8, 6, 8, 6};
  static constexpr qreal borderWidth = 0.7;
  static constexpr qreal disabledOpacity = 0.55;
  static constexpr qreal minimumTextScale = 0.75;

  Color textColor() const;
  Color fillColor() const;
  Color borderColor() const;
  qreal opacity() const { return isEnabled ? 1.0 : disabledOpacity; }

  // The background and border of a button filling `rect`; the caller draws the label over it
  // at the same opacity.
  void paintBackground(QPainter& painter, const QRectF& rect, Appearance appearance) const;
};

}  // namespace glimra
