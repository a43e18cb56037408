/*
 * Turns decimal text into doubles and back, independent of the process locale. Reading first
 * checks the token's grammar, then converts it with strtod_l under one cached C locale; writing
 * uses std::to_chars, which consults no locale.
 */
#include "platform/number_text.h"

#include <locale.h>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace glimra {
namespace {

locale_t cLocale() {
  // Created once and never changed: shared read-only by every thread.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

std::optional<double> parseNumber(std::string_view token) {
  // strtod would also take white space before the number, hexadecimal, "inf" and "nan".
  if (!isDecimalToken(token)) return std::nullopt;
  // strtod needs a terminated buffer; short tokens stay on the stack.
  std::array<char, 64> small{};
  std::string large;
  const char* text = nullptr;
  // Strictly less, so the zero-filled array keeps a terminator: 63 characters fit, 64 go to the
  // string.
  if (token.size() < small.size()) {
    token.copy(small.data(), token.size());
    text = small.data();
  } else {
    large.assign(token);
    text = large.c_str();
  }
  char* end = nullptr;
  const double value = strtod_l(text, &end, cLocale());
  if (end != text + token.size() || end == text) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

bool isDecimalToken(std::string_view token) {
  std::size_t i = 0;
  const auto isDigit = [&](std::size_t at) {
    return at < token.size() && token[at] >= '0' && token[at] <= '9';
  };
  const auto digits = [&] {
    const std::size_t start = i;
    while (isDigit(i)) ++i;
    return i - start;
  };
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  // Digits on both sides of the full stop add up, so "5." and ".5" pass while "." and "+" fail.
  std::size_t mantissa = digits();
  if (i < token.size() && token[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Anything left over, as the "x" in "1e5x", rejects the token.
  return i == token.size();
}

std::string formatFixed(double value, int decimals) {
  // The largest double has 309 digits before the full stop; with that and a sign, 201 decimals
  // still fit.
  std::array<char, 512> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return std::string(buffer.data(), result.ptr);
}

}  // namespace glimra
