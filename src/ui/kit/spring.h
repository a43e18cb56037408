#pragma once

#include <QtGlobal>

namespace glimra {

// A damped spring moving from 0 to 1, described like the platform's springs: `response` is
// the period of the undamped oscillation in seconds, `dampingFraction` below 1 overshoots.
struct Spring {
  double response;
  double dampingFraction;

  // Position after `seconds`; 0 at the start, settling at 1.
  double value(double seconds) const;
  // Time after which the spring stays within 0.1 % of its target.
  double settlingTime() const;
};

}  // namespace glimra
