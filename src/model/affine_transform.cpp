/*
 * Composes transforms as row-vector matrix products, so the one applied first stands on the left.
 */
#include "model/affine_transform.h"

#include <cmath>

namespace glimra {

AffineTransform AffineTransform::rotation(double radians) {
  const double cos = std::cos(radians);
  const double sin = std::sin(radians);
  // A quarter turn takes (1, 0) to (0, 1), up to rounding.
  return {cos, sin, -sin, cos, 0, 0};
}

AffineTransform AffineTransform::followedBy(const AffineTransform& n) const {
  return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
          c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

}  // namespace glimra
