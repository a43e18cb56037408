#pragma once

#include <QPainterPath>
#include <QRectF>
#include <functional>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"

class QPainter;

namespace glimra {

// The translucent chrome behind panels, pills, round buttons and control tracks. Qt Widgets
// cannot blur what lies behind a widget, so the glass is a translucent material fill cut to
// the shape, with a thin light border drawn inside its edge.
struct GlassShape {
  enum class Kind { roundedRectangle, capsule, circle };
  enum class Material { ultraThin, thin };

  Kind kind = Kind::roundedRectangle;
  QRectF rect;
  qreal cornerRadius = 0;

  // Panels and buttons: ultra-thin material, 0.6 pt border.
  static GlassShape chrome(const QRectF& rect, qreal cornerRadius);
  // Pills and tracks: thin material, 0.5 pt border.
  static GlassShape capsule(const QRectF& rect);
  // Round buttons and knobs: the largest circle centred in `rect`, thin material, 0.5 pt border.
  static GlassShape circle(const QRectF& rect);

  Material material() const;
  qreal borderWidth() const;

  // The outline, shrunk by `inset` on every side (corner radii shrink with it).
  QPainterPath path(qreal inset = 0) const;
  // The border: the band between the outline and the outline shrunk by the border width.
  QPainterPath borderRing() const;
};

// The translucent fill of a material, for chrome that draws its own border.
Color materialColor(GlassShape::Material material);

// The band between an outline and the same outline shrunk inside it: a border drawn wholly
// inside the edge (solid, mitred corners).
QPainterPath insideBorderRing(const QPainterPath& outer, const QPainterPath& inner);

// Fills the material, draws `content` clipped to the shape (none: the material alone), then
// strokes the border inside the edge, so nothing spills outside the shape.
void paintGlass(QPainter& painter, const GlassShape& shape, Appearance appearance,
                const std::function<void(QPainter&)>& content = {});

}  // namespace glimra
