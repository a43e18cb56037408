/*
 * Samples the closed colour ramp at a position and converts the linear result to a drawable
 * colour.
 */
#include "ui/kit/cmy_ramp.h"

#include <algorithm>
#include <cmath>

namespace glimra {
namespace {

// Clamps first, so a component outside 0 to 1 cannot give a colour value out of range.
float encodeSrgb(double linear) {
  const double c = std::clamp(linear, 0.0, 1.0);
  const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  return static_cast<float>(encoded);
}

}  // namespace

RampStop cmyRampStop(double t) {
  const auto& stops = cmyPalette();
  const int n = static_cast<int>(stops.size());
  // trunc rounds towards zero, so a negative t leaves a negative fraction: -0.25 becomes 0.75,
  // then x = 12 * 0.75 = 9, exactly stop 9.
  double f = t - std::trunc(t);
  if (f < 0) f += 1;
  const double x = (n - 1) * f;
  // An f that rounds up to exactly 1 stays in the last segment and gives its end stop.
  const int i = std::min(n - 2, static_cast<int>(x));
  const double u = x - i;
  const RampStop& a = stops[static_cast<std::size_t>(i)];
  const RampStop& b = stops[static_cast<std::size_t>(i + 1)];
  return {a.red + (b.red - a.red) * u, a.green + (b.green - a.green) * u,
          a.blue + (b.blue - a.blue) * u};
}

QColor cmyRampColor(double t) {
  const RampStop stop = cmyRampStop(t);
  return QColor::fromRgbF(encodeSrgb(stop.red), encodeSrgb(stop.green), encodeSrgb(stop.blue));
}

}  // namespace glimra
