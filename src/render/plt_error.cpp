/*
 * Prefixes an error's message by its kind for what(), while text() keeps it bare.
 */
#include "render/plt_error.h"

namespace glimra {
namespace {

std::string describe(PLTError::Kind kind, const std::string& text) {
  switch (kind) {
    case PLTError::Kind::badInput:
      return "PLT encode: " + text;
    case PLTError::Kind::parseError:
      return "PLT SVG parse: " + text;
  }
  return text;
}

}  // namespace

// The base is initialised first, so describe reads text before it is moved away.
PLTError::PLTError(Kind kind, std::string text)
    : std::runtime_error(describe(kind, text)), kind_(kind), text_(std::move(text)) {}

}  // namespace glimra
