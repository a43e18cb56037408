/*
 * Reads loosely shaped printer replies and turns them into text, or into an exception when they do
 * not show what is needed. propValues() collects the requested values through
 * diagnosticValueText(), and ensurePrinterIdle() compares the resulting text.
 * checkSetPropResponse() judges a write by its error code alone, so a reply in which no code can
 * be read counts as a failure.
 */
#include "printercontrol/printer_properties.h"

#include "printer/lenient_readers.h"
#include "printer/print_transport.h"
#include "printer/print_transport_error.h"

namespace glimra {
std::map<std::string, std::string> propValues(const json::Value* result,
                                              const std::vector<std::string>& names) {
  std::map<std::string, std::string> values;
  if (result == nullptr) return values;
  if (result->is_object()) {
    for (const std::string& name : names) {
      if (const json::Value* member = memberOf(*result, name)) {
        values[name] = diagnosticValueText(*member);
      }
    }
    return values;
  }
  if (result->is_array()) {
    // Names past the end of the array stay out of the map: for the names a, b and c, the result
    // ["x", {"b": 2}] gives a = x and b = 2, and no c.
    for (std::size_t i = 0; i < names.size() && i < result->size(); ++i) {
      const json::Value& element = (*result)[i];
      const json::Value* member = element.is_object() ? memberOf(element, names[i]) : nullptr;
      values[names[i]] = diagnosticValueText(member != nullptr ? *member : element);
    }
  }
  return values;
}

std::string diagnosticValueText(const json::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  if (value.is_object() || value.is_array()) return json::writePretty(json::Ordered(value));
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // Reached by null, which shows as the text "null".
  return value.dump();
}

std::optional<std::int64_t> errorCodeValue(const json::Value& object) {
  const json::Value* code = memberOf(object, "error-code");
  if (code == nullptr) return std::nullopt;
  if (code->is_number()) return lenientInt(code);
  if (code->is_string()) return parseIntegerText(code->get<std::string>());
  return std::nullopt;
}

// Looks in the result itself or in the first element of an array. The result [{"error-code": 0}]
// passes, while ["ok"] has no object to read a code from and throws as malformed.
void checkSetPropResponse(const json::Value& reply) {
  const json::Value* result = memberOf(reply, "result");
  const json::Value* object = nullptr;
  if (result != nullptr && result->is_object()) object = result;
  if (result != nullptr && result->is_array() && !result->empty() && (*result)[0].is_object()) {
    object = &(*result)[0];
  }
  const std::optional<std::int64_t> code =
      object != nullptr ? errorCodeValue(*object) : std::nullopt;
  if (!code) {
    throw PrintTransportError::badResponse("Malformed set-prop response: " +
                                           diagnosticValueText(reply));
  }
  if (*code != 0) {
    throw PrintTransportError::badResponse("set-prop failed with error-code " +
                                           std::to_string(*code));
  }
}

QCoro::Task<void> ensurePrinterIdle(PrintTransport& link) {
  const std::vector<std::string> names{"printer-state", "printer-sub-state",
                                       "printer-state-alerts"};
  const json::Value reply = co_await link.sendCommand("get-prop", json::Value(names));
  const auto values = propValues(memberOf(reply, "result"), names);
  const auto valueOf = [&values](const std::string& name) {
    const auto it = values.find(name);
    // A state the reply lacks reads as "nil", which fails the idle test and shows up in the
    // message.
    return it != values.end() ? it->second : std::string("nil");
  };
  const std::string state = valueOf("printer-state");
  const std::string sub = valueOf("printer-sub-state");
  // Compared as text, so 20 matches whether it came as a number or as a string.
  if (state == "20" && sub == "2000") co_return;
  throw PrintTransportError::badResponse(
      "Printer must be idle before changing settings (state=" + state + ", sub=" + sub +
      ", alerts=" + valueOf("printer-state-alerts") + ")");
}

}  // namespace glimra
