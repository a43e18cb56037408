/*
 * Words raw printer values for the details view, keeping the number beside the text. Absent input
 * stays absent in both functions that take optional text.
 */
#include "printercontrol/diagnostic_labels.h"

#include "printer/lenient_readers.h"
#include "printer/printer_code_tables.h"
#include "printercontrol/auto_off_interval.h"

namespace glimra {

std::string alertLabel(std::int64_t code) {
  const std::string number = std::to_string(code);
  if (const auto message = printerAlertMessage(code)) {
    return std::string(*message) + " (" + number + ")";
  }
  return "Unknown alert (" + number + ")";
}

std::optional<std::string> alertListLabel(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string labels;
  std::string digits;
  // Ends the current digit run. Clearing it even when the code is rejected keeps its digits out of
  // the next one.
  const auto takeCode = [&] {
    // Digit runs too long for a number are no code.
    const auto code = parseIntegerText(digits);
    if (code && *code > 0) labels += (labels.empty() ? "" : " ") + alertLabel(*code);
    digits.clear();
  };
  for (const char c : *text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (!digits.empty()) {
      takeCode();
    }
  }
  // The last run has no separator after it: in "5001,5002" the loop itself finishes just 5001.
  if (!digits.empty()) takeCode();
  // "::0" ends up here as "None (::0)", since 0 is not an alert.
  if (labels.empty()) return "None (" + *text + ")";
  return labels;
}

std::optional<std::string> autoOffIntervalLabel(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto value = parseIntegerText(*text);
  if (!value) return text;
  const std::string number = std::to_string(*value);
  if (const auto interval = autoOffIntervalFromSeconds(*value)) {
    return std::string(label(*interval)) + " (" + number + ")";
  }
  return number + " seconds (" + number + ")";
}

}  // namespace glimra
