#include "render/print_debug_files.h"

namespace glimra {

std::string sanitizedFileBaseName(std::string_view title) {
  constexpr std::string_view kReplaced = "/:\\?%*|\"<>";
  std::string name(title);
  for (char& c : name) {
    if (kReplaced.find(c) != std::string_view::npos) c = '-';
  }
  return name.empty() ? "Glimra" : name;
}

}  // namespace glimra
