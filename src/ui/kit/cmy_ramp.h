#pragma once

#include <QColor>

#include "ui/kit/color.h"

namespace glimra {

// The ramp's colour at `t`, one unit of t running once round the closed ramp: linear-light
// components interpolated between the two stops around the fractional part of t.
RampStop cmyRampStop(double t);

// The same colour, gamma-encoded for drawing, opaque.
QColor cmyRampColor(double t);

}  // namespace glimra
