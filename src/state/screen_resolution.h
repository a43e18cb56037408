#pragma once

#include "model/geometry_types.h"

class QScreen;

namespace glimra {

// How many screen points make one physical inch: the diagonal of the screen in points over
// its physical diagonal in inches (at least 1 inch). 96 for no screen, or a screen that
// reports no physical size.
double screenPointsPerInch(const QScreen* screen);

// The same measure from the screen's size in points and its physical size in millimetres.
double pointsPerInch(Size points, Size physicalMM);

}  // namespace glimra
