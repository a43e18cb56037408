#pragma once

#include <string_view>

namespace glimra {

// Blanks, tabs, line breaks, form and vertical feeds: the white space of data formats,
// device strings and user-typed names, whatever the process locale says.
inline bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without that white space at either end.
inline std::string_view trimAsciiSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace glimra
