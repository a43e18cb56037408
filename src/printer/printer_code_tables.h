#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// The printer reports everything as numbers; these fixed tables turn them into words.
// All functions are pure and the tables are constant.

// What a printer sub-state means while a job prints: its progress text and the fraction of
// the whole job.
struct SubStateProgress {
  std::string_view text;
  double fraction = 0;

  friend bool operator==(const SubStateProgress&, const SubStateProgress&) = default;
};

// "Printing..." at 0.6 for a code not in the table.
SubStateProgress printerSubStateProgress(std::int64_t subState);

// The sentence of an alert code or of a fault sub-state, when the printer's tables have one.
std::optional<std::string_view> printerAlertMessage(std::int64_t code);
std::optional<std::string_view> printerFaultMessage(std::int64_t code);

// The alert codes that only need the user (paper, ribbon, cover): the printer waits.
std::span<const std::int64_t> actionRequiredAlertCodes();
bool isActionRequiredAlert(std::int64_t code);
// True when every code needs only the user; true for no codes (callers test that first).
bool alertsRequireAction(const std::vector<std::int64_t>& codes);

// Labels for the diagnostics, from the texts as the printer sent them: "Idle (20)",
// "Cutting (3030)", "4 x 7 (5013)". A text that is no integer comes back unchanged, and so
// does a media size not in the table.
std::optional<std::string> printerStateLabel(const std::optional<std::string>& text);
std::optional<std::string> printerSubStateLabel(const std::optional<std::string>& text);
std::optional<std::string> mediaSizeLabel(const std::optional<std::string>& text);

}  // namespace glimra
