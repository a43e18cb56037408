#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "model/sheet_units.h"

namespace glimra {

// An absolute length unit of SVG, by how many of it make an inch; a length converts to
// another unit by one division of the two counts, so every conversion is exact to the digit.
struct SVGLengthUnit {
  std::string_view suffix;  // lower case
  double perInch;
};

// SVG's own pixel is the sheet's point, 96 to the inch.
inline constexpr std::array<SVGLengthUnit, 6> kSVGLengthUnits{{
    {"px", kSheetPointsPerInch},
    {"pt", 72},
    {"pc", 6},
    {"in", 1},
    {"cm", kMMPerInch / 10},
    {"mm", kMMPerInch},
}};

// The unit with this suffix (lower case); a suffix of no unit is a fault found at compile
// time where it is a constant.
constexpr const SVGLengthUnit& svgLengthUnit(std::string_view suffix) {
  for (const SVGLengthUnit& unit : kSVGLengthUnits) {
    if (unit.suffix == suffix) return unit;
  }
  throw std::invalid_argument("not an SVG length unit");
}

// The unit whose suffix ends `text` as written (lower case only); nothing for a bare number.
const SVGLengthUnit* svgLengthUnitEnding(std::string_view text);

// A number with an optional unit, any case, spaces around it ignored, in the unit of which
// `targetPerInch` make an inch; a bare number is taken as it is. Nothing when the number
// cannot be read.
std::optional<double> svgLengthIn(std::optional<std::string_view> text, double targetPerInch);

}  // namespace glimra
