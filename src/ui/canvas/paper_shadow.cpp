#include "ui/canvas/paper_shadow.h"

#include <QPainterPath>
#include <cmath>

#include "ui/kit/soft_shadow.h"

namespace glimra {

double RectangleShadow::reach() const {
  // The kit's shadows blur up to twice their radius past the shape, plus a point.
  return std::ceil(blurRadius_ * 2 + 1);
}

const QImage& RectangleShadow::templateFor(qreal devicePixelRatio) {
  if (!template_.isNull() && template_.devicePixelRatio() == devicePixelRatio) return template_;
  // A square whose inside stays fully dark at least one point in from the blur on every side.
  const double m = reach();
  const double side = 2 * m + 2;
  const double extent = side + 2 * m;
  QImage image(
      QSize(int(std::ceil(extent * devicePixelRatio)), int(std::ceil(extent * devicePixelRatio))),
      QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    QPainterPath square;
    square.addRect(QRectF(m, m, side, side));
    paintSoftShadow(painter, square, color_, blurRadius_);
  }
  template_ = image;
  return template_;
}

void RectangleShadow::draw(QPainter& painter, const QRectF& rect) {
  const double m = reach();
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // On whole device pixels, the template's bands are copied one to one across and
  // repeated along the sides, without any filtering.
  const auto snap = [ratio](double v) { return std::round(v * ratio) / ratio; };
  const QRectF moved = rect.translated(offset_);
  const QRectF shadow(QPointF(snap(moved.left() - m), snap(moved.top() - m)),
                      QPointF(snap(moved.right() + m), snap(moved.bottom() + m)));
  // The template's corners reach 2m into the shadow from each side.
  const double corner = 2 * m;
  if (shadow.width() < 2 * corner + 1 || shadow.height() < 2 * corner + 1) {
    QPainterPath path;
    path.addRect(rect);
    paintSoftShadow(painter, path, color_, blurRadius_, offset_);
    return;
  }
  const QImage& image = templateFor(ratio);
  const double extent = image.width() / ratio;
  // Source and target bands along each axis: the near corner, the stretched middle, the
  // far corner.
  const double sourceCuts[4] = {0, corner, extent - corner, extent};
  const double xs[4] = {shadow.left(), shadow.left() + corner, shadow.right() - corner,
                        shadow.right()};
  const double ys[4] = {shadow.top(), shadow.top() + corner, shadow.bottom() - corner,
                        shadow.bottom()};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The middle lies under the rectangle that casts the shadow.
      if (row == 1 && column == 1) continue;
      const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
      const QRectF source(QPointF(sourceCuts[column] * ratio, sourceCuts[row] * ratio),
                          QPointF(sourceCuts[column + 1] * ratio, sourceCuts[row + 1] * ratio));
      painter.drawImage(target, image, source);
    }
  }
}

}  // namespace glimra
