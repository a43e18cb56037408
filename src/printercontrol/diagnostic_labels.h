#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace glimra {

// "Paper jam (5001)": the alert's sentence and its code; "Unknown alert (9999)" otherwise.
std::string alertLabel(std::int64_t code);

// The printer's alert list ("5001,5002", "::0") as labels joined by blanks; "None (text)"
// when it holds no code above 0.
std::optional<std::string> alertListLabel(const std::optional<std::string>& text);

// "10 minutes (600)" for a known choice, "900 seconds (900)" for another number; text that
// is no integer comes back unchanged.
std::optional<std::string> autoOffIntervalLabel(const std::optional<std::string>& text);

}  // namespace glimra
