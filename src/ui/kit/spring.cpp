/*
 * Computes a damped spring's position in closed form, so it depends on the elapsed time alone.
 */
#include "ui/kit/spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimra {

double Spring::value(double seconds) const {
  if (seconds <= 0) return 0;
  const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
  const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
  const double decay = std::exp(-zeta * omega * seconds);
  // Critical damping needs its own formula: `damped` would be 0 here and the general one divides
  // by it.
  if (zeta >= 1) return 1 - decay * (1 + omega * seconds);
  const double damped = omega * std::sqrt(1 - zeta * zeta);
  return 1 -
         decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double Spring::settlingTime() const {
  const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
  // The floor keeps the time finite for an undamped spring.
  const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
  return std::log(1000.0) / (zeta * omega);
}

}  // namespace glimra
