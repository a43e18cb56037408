#pragma once

#include <QImage>
#include <QPainter>
#include <optional>
#include <tuple>

#include "model/geometry_types.h"
#include "ui/kit/appearance.h"

namespace glimra {

// Two inch rulers hugging the sheet on screen: one along its top edge, one along its left
// edge, and a small square where they meet. Their zero is the sheet's top-left corner, so
// they follow pan and zoom; their depth, lines and type stay the same size at any zoom.
// Drawn in canvas points; they take no input.
struct CanvasRulers {
  Point sheetOrigin;  // canvas point of the sheet's top-left corner
  double zoom = 1;    // canvas points per sheet point
  double sheetWidthInches = 4;
  double sheetHeightInches = 7;
  Appearance appearance = Appearance::light;
  double thickness = 24;

  void draw(QPainter& painter) const;
};

// The rulers drawn once for a zoom, sheet size and look, then copied to wherever the sheet
// lies: a strip along the top (with the corner square) and one down the left side.
class CanvasRulerCache {
 public:
  void draw(QPainter& painter, const CanvasRulers& rulers);

 private:
  using Key = std::tuple<double, double, double, Appearance, double, qreal>;

  QImage top_;
  QImage left_;
  std::optional<Key> key_;
};

}  // namespace glimra
