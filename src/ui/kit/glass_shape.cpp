/*
 * Builds the outlines of the glass chrome and paints them in a fixed order: material, clipped
 * content, then border. The shape's kind decides its material, border width and outline, and
 * cornerRadius counts for rounded rectangles alone. Both the fill and the border come from path,
 * so they share one edge.
 */
#include "ui/kit/glass_shape.h"

#include <QPainter>
#include <algorithm>

#include "ui/kit/color.h"

namespace glimra {

Color materialColor(GlassShape::Material material) {
  const double opacity = material == GlassShape::Material::ultraThin ? 0.42 : 0.58;
  return {QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)),
          QColor::fromRgbF(0.16f, 0.16f, 0.18f, static_cast<float>(opacity))};
}

GlassShape GlassShape::chrome(const QRectF& rect, qreal cornerRadius) {
  return {Kind::roundedRectangle, rect, cornerRadius};
}

GlassShape GlassShape::capsule(const QRectF& rect) {
  return {Kind::capsule, rect, 0};
}

GlassShape GlassShape::circle(const QRectF& rect) {
  return {Kind::circle, rect, 0};
}

GlassShape::Material GlassShape::material() const {
  return kind == Kind::roundedRectangle ? Material::ultraThin : Material::thin;
}

qreal GlassShape::borderWidth() const {
  return kind == Kind::roundedRectangle ? 0.6 : 0.5;
}

QPainterPath GlassShape::path(qreal inset) const {
  QPainterPath result;
  const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
  // An inset that uses up the shape gives an empty path. borderRing then has nothing to cut out: a
  // chrome shape 1 wide, inset by 0.6 on both sides, is filled whole with the border colour.
  if (inner.width() <= 0 || inner.height() <= 0) return result;
  switch (kind) {
    case Kind::roundedRectangle: {
      // Shrinking the radius by the inset keeps the corners concentric, so the border is equally
      // wide around them: 10 becomes 9.4.
      const qreal radius = std::max<qreal>(cornerRadius - inset, 0);
      if (radius <= 0) {
        result.addRect(inner);
      } else {
        result.addRoundedRect(inner, radius, radius);
      }
      break;
    }
    case Kind::capsule: {
      const qreal radius = std::min(inner.width(), inner.height()) / 2;
      result.addRoundedRect(inner, radius, radius);
      break;
    }
    case Kind::circle: {
      // A 40 x 24 rectangle gives a circle of 24 with 8 left free on either side.
      const qreal diameter = std::min(inner.width(), inner.height());
      result.addEllipse(QRectF(0, 0, diameter, diameter)
                            .translated(inner.center() - QPointF(diameter, diameter) / 2));
      break;
    }
  }
  return result;
}

QPainterPath GlassShape::borderRing() const {
  return insideBorderRing(path(), path(borderWidth()));
}

QPainterPath insideBorderRing(const QPainterPath& outer, const QPainterPath& inner) {
  // Filling the ring rather than stroking: Qt widens strokes thinner than a pixel past
  // their geometry, which would spill the border outside the shape.
  QPainterPath ring = outer;
  ring.addPath(inner);
  // A point inside both outlines counts twice and stays unfilled; this holds while inner lies
  // within outer.
  ring.setFillRule(Qt::OddEvenFill);
  return ring;
}

void paintGlass(QPainter& painter, const GlassShape& shape, Appearance appearance,
                const std::function<void(QPainter&)>& content) {
  const QPainterPath outline = shape.path();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(outline, materialColor(shape.material()).resolved(appearance));
  if (content) {
    // The nested save drops the clip and whatever painter state the content changed before the
    // border is drawn. Intersecting keeps a clip the caller had already set.
    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);
    content(painter);
    painter.restore();
  }
  // Drawn last, so content reaching the edge cannot cover the border.
  painter.fillPath(shape.borderRing(), Color::themeGlassStroke().resolved(appearance));
  painter.restore();
}

}  // namespace glimra
