/*
 * Reads a status reply by position: queryParams fixes the order of the properties, and fromReply
 * picks them up by the same indexes, so the two must change together.
 */
#include "printer/printer_status.h"

#include "printer/lenient_readers.h"
#include "printer/printer_code_tables.h"
#include "printer/printer_status_readers.h"

namespace glimra {

json::Value PrinterStatus::queryParams() {
  return json::Value::array({"printer-state", "printer-sub-state", "printer-state-alerts"});
}

PrinterStatus PrinterStatus::fromReply(const json::Value& reply) {
  const json::Value* result = memberOf(reply, "result");
  const json::Value& values = result != nullptr ? *result : reply;  // elementOf wants an array
  PrinterStatus status;
  status.state = lenientText(elementOf(values, 0));
  // A missing or unreadable sub-state becomes 0, which has no row in the sub-state table.
  status.subState = lenientInt(elementOf(values, 1)).value_or(0);
  status.alerts = alertsText(elementOf(values, 2));
  status.codes = alertCodes(status.alerts);
  return status;
}

bool PrinterStatus::isActionRequired() const {
  // alertsRequireAction is true for an empty list; without the first test, an error state with no
  // alerts would count as waiting and failsJob would miss it.
  return !codes.empty() && alertsRequireAction(codes);
}

std::string PrinterStatus::rawLine() const {
  return rawAlertLine(state, subState, alerts, codes);
}

}  // namespace glimra
