#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glimra {

// Numbers in data (files, SVG, printer streams) are always C-locale text, whatever locale
// the process runs in. Never use printf, strtod or streams for data: Qt sets the process
// locale at start and they would read and write decimal commas.

// Parses a whole token that is a plain decimal number (see isDecimalToken) as strtod does in
// the C locale. No format we read writes hexadecimal, so "0x10" is no number here. Non-finite
// results (overflow) give nothing.
std::optional<double> parseNumber(std::string_view token);

// Whether the whole token is a plain decimal number: an optional sign, digits with at most
// one full stop (at least one digit), and an optional exponent ("e", a sign, digits). No
// hexadecimal, no infinities, no white space.
bool isDecimalToken(std::string_view token);

// Fixed-point text with `decimals` digits after a full stop ("-0.50" for -0.5 and 2).
std::string formatFixed(double value, int decimals);

}  // namespace glimra
