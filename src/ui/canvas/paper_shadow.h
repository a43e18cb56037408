#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace glimra {

// The soft shadow of an opaque rectangle, drawn from a small blurred corner-and-edge
// template that is stretched along the sides, so its cost does not grow with the rectangle.
// The middle of the shadow, which the rectangle covers, is left out. Rectangles too small
// to stretch the template over are blurred directly.
class RectangleShadow {
 public:
  RectangleShadow(QColor color, double blurRadius, QPointF offset)
      : color_(color), blurRadius_(blurRadius), offset_(offset) {}

  void draw(QPainter& painter, const QRectF& rect);

 private:
  // How far the blur reaches past the rectangle's edge, in points.
  double reach() const;
  const QImage& templateFor(qreal devicePixelRatio);

  QColor color_;
  double blurRadius_;
  QPointF offset_;
  QImage template_;
};

// The two shadows under the paper: a wide, soft one below and a tight one close to it.
class PaperShadow {
 public:
  void draw(QPainter& painter, const QRectF& paper) {
    wide_.draw(painter, paper);
    tight_.draw(painter, paper);
  }

 private:
  RectangleShadow wide_{QColor::fromRgbF(0, 0, 0, 0.65), 28, QPointF(0, 8)};
  RectangleShadow tight_{QColor::fromRgbF(0, 0, 0, 0.45), 8, QPointF(0, 2)};
};

}  // namespace glimra
