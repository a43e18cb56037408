/*
 * Cuts a text down to the span from its first to its last non-blank character; all-blank input
 * gives an empty string.
 */
#include "printercontrol/trimmed_text.h"

namespace glimra {

std::string trimmedText(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace glimra
