#pragma once

#include <stdexcept>
#include <string>

namespace glimra {

// How a print job fails on the application's side: a payload is missing, the input is
// unusable, or the job was cancelled. what() is the sentence the user sees.
class SidecarCLIError : public std::runtime_error {
 public:
  enum class Kind { missingPayload, badInput, cancelled };

  static SidecarCLIError missingPayload(std::string payload);
  static SidecarCLIError badInput(std::string text);
  static SidecarCLIError cancelled();

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  std::string description() const { return what(); }

 private:
  SidecarCLIError(Kind kind, std::string text, const std::string& description);

  Kind kind_;
  std::string text_;
};

}  // namespace glimra
