#pragma once

#include "model/geometry_types.h"

namespace glimra {

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  static AffineTransform rotation(double radians);

  bool isIdentity() const { return *this == AffineTransform{}; }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  // This transform first, then `next` applied to its result.
  AffineTransform followedBy(const AffineTransform& next) const;

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace glimra
