#pragma once

#include "model/sheet_units.h"
#include "model/svg_length.h"

namespace glimra {

// The lengths of the files written for the cutter and for export, beside the sheet's own
// (model/sheet_units.h). The cut SVG and a PDF page measure in SVG's points, 72 to the inch,
// not the sheet's 96; the cutter's PLT commands in units of a fortieth of a millimetre.
inline constexpr double kPointsPerInch = svgLengthUnit("pt").perInch;
inline constexpr double kPLTUnitsPerMM = 40;

}  // namespace glimra
