/*
 * Reduces the alerts value, which may be text or an array, to one text, extracts the codes from
 * that text and words them for users or logs. Going through text first means that both forms of
 * reply take the same path to their codes.
 */
#include "printer/printer_status_readers.h"

#include "printer/lenient_readers.h"
#include "printer/printer_code_tables.h"

namespace glimra {

std::string alertsText(const json::Value* value) {
  if (value == nullptr) return {};
  if (value->is_string()) return value->get<std::string>();
  if (!value->is_array()) return {};
  std::string text;
  for (std::size_t i = 0; i < value->size(); ++i) {
    const json::Value& element = (*value)[i];
    if (i > 0) text += ' ';
    if (element.is_string()) {
      text += element.get_ref<const std::string&>();
    } else {
      // Numbers and the like go through lenientText; what it cannot read is written as JSON, so
      // nothing the printer sent vanishes from the log.
      text += lenientText(&element).value_or(element.dump());
    }
  }
  return text;
}

// Everything that is not a digit separates codes, so "::5306 5401" gives 5306 and 5401.
std::vector<std::int64_t> alertCodes(std::string_view alerts) {
  std::vector<std::int64_t> codes;
  std::size_t i = 0;
  while (i < alerts.size()) {
    if (alerts[i] < '0' || alerts[i] > '9') {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < alerts.size() && alerts[i] >= '0' && alerts[i] <= '9') ++i;
    // A run too long for an integer is no code.
    const auto code = parseIntegerText(alerts.substr(begin, i - begin));
    // Dropping zero is what makes the printer's "::0" an empty list.
    if (code && *code > 0) codes.push_back(*code);
  }
  return codes;
}

std::optional<std::string> alertsMessage(const std::vector<std::int64_t>& codes) {
  std::optional<std::string> message;
  for (const auto code : codes) {
    const auto text = printerAlertMessage(code);
    // Codes without a sentence are skipped and leave no extra blank; they still appear in the raw
    // line.
    if (!text) continue;
    if (message) {
      *message += ' ';
      *message += *text;
    } else {
      message = std::string(*text);
    }
  }
  return message;
}

std::optional<std::string> faultMessage(std::int64_t subState) {
  const auto text = printerFaultMessage(subState);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::string codeListText(const std::vector<std::int64_t>& codes) {
  std::string text = "[";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(codes[i]);
  }
  return text + "]";
}

std::string rawAlertLine(const std::optional<std::string>& state, std::int64_t subState,
                         std::string_view alerts, const std::vector<std::int64_t>& codes) {
  return "Printer alert raw: state=" + state.value_or("nil") + " sub=" + std::to_string(subState) +
         " alerts=" + (alerts.empty() ? std::string("<empty>") : std::string(alerts)) +
         " codes=" + codeListText(codes);
}

}  // namespace glimra
