/*
 * Builds the application-side failures, giving std::runtime_error the full sentence and keeping
 * the bare payload name or text beside it.
 */
#include "printer/sidecar_cli_error.h"

namespace glimra {

SidecarCLIError::SidecarCLIError(Kind kind, std::string text, const std::string& description)
    : std::runtime_error(description), kind_(kind), text_(std::move(text)) {}

SidecarCLIError SidecarCLIError::missingPayload(std::string payload) {
  // Composed before payload is moved away; "cut SVG" becomes "Missing cut SVG payload."
  const std::string description = "Missing " + payload + " payload.";
  return {Kind::missingPayload, std::move(payload), description};
}

SidecarCLIError SidecarCLIError::badInput(std::string text) {
  const std::string description = text;
  return {Kind::badInput, std::move(text), description};
}

SidecarCLIError SidecarCLIError::cancelled() {
  return {Kind::cancelled, {}, "Print job canceled."};
}

}  // namespace glimra
