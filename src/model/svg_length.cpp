/*
 * Converts a length text to another unit: the lower-cased text is matched by its ending against
 * the unit table, and the number before it is scaled by the ratio of the two per-inch counts.
 */
#include "model/svg_length.h"

#include <string>

#include "model/drop_suffix.h"
#include "platform/ascii_text.h"
#include "platform/number_text.h"

namespace glimra {

const SVGLengthUnit* svgLengthUnitEnding(std::string_view text) {
  for (const SVGLengthUnit& unit : kSVGLengthUnits) {
    if (text.ends_with(unit.suffix)) return &unit;
  }
  return nullptr;
}

std::optional<double> svgLengthIn(std::optional<std::string_view> text, double targetPerInch) {
  if (!text) return std::nullopt;
  std::string value(trimAsciiSpace(*text));
  for (char& c : value) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const SVGLengthUnit* unit = svgLengthUnitEnding(value);
  if (!unit) return parseNumber(value);
  // The 2 is the length that each suffix in the unit table has.
  const auto number = parseNumber(trimAsciiSpace(dropSuffix(2, value)));
  if (!number) return std::nullopt;
  // For example, 36pt with a target of 96 gives 36 * (96 / 72) = 48.
  return *number * (targetPerInch / unit->perInch);
}

}  // namespace glimra
