#pragma once

#include <stdexcept>
#include <string>

namespace glimra {

// Why a cut SVG could not become a cutter stream. what() is the text the user sees.
class PLTError : public std::runtime_error {
 public:
  enum class Kind { badInput, parseError };

  static PLTError badInput(std::string text) { return PLTError(Kind::badInput, std::move(text)); }
  static PLTError parseError(std::string text) {
    return PLTError(Kind::parseError, std::move(text));
  }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  std::string description() const { return what(); }

 private:
  PLTError(Kind kind, std::string text);

  Kind kind_;
  std::string text_;
};

}  // namespace glimra
