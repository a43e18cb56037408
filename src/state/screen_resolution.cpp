/*
 * Measures a screen's density along its diagonal; screenPointsPerInch only reads the sizes from
 * the QScreen and leaves the arithmetic and fallbacks to pointsPerInch.
 */
#include "state/screen_resolution.h"

#include <QScreen>
#include <algorithm>
#include <cmath>

#include "model/sheet_units.h"

namespace glimra {

double pointsPerInch(Size points, Size physicalMM) {
  // Negated so that NaN sizes take the fallback too.
  if (!(physicalMM.width > 0 && physicalMM.height > 0)) return kSheetPointsPerInch;
  const double diagonalPoints = std::hypot(points.width, points.height);
  const double diagonalInches = std::hypot(physicalMM.width, physicalMM.height) / kMMPerInch;
  // For 1920 x 1080 points on 508 x 285.75 mm this is about 2203 / 22.95, or 96.
  const double result = diagonalPoints / std::max(diagonalInches, 1.0);
  return std::isfinite(result) ? result : kSheetPointsPerInch;
}

double screenPointsPerInch(const QScreen* screen) {
  if (screen == nullptr) return kSheetPointsPerInch;
  const QRect frame = screen->geometry();
  const QSizeF physical = screen->physicalSize();
  return pointsPerInch(
      Size{static_cast<double>(frame.width()), static_cast<double>(frame.height())},
      Size{physical.width(), physical.height()});
}

}  // namespace glimra
