#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace glimra {

// The printer's answer to the status query, read the same way by the readiness check, the
// wait for the next job, job polling and the upload heartbeat, so that they never disagree
// about a printer that sends numbers, or a state with blanks around it.
struct PrinterStatus {
  std::optional<std::string> state;  // "20" idle, "30" asleep, "40" busy, "60" error
  std::int64_t subState = 0;
  std::string alerts;  // as the printer sent them; "" or "::0" for none
  std::vector<std::int64_t> codes;

  // The properties the status query asks for, in the order of the reply's "result".
  static json::Value queryParams();
  // A reply without a "result" list reads as no state, sub-state 0 and no alerts.
  static PrinterStatus fromReply(const json::Value& reply);

  bool isIdle() const { return state == "20"; }
  bool isAsleep() const { return state == "30"; }
  bool isBusy() const { return state == "40"; }
  bool isError() const { return state == "60"; }
  // Some alert stands and every one only needs the user: the printer waits, not fails.
  bool isActionRequired() const;
  // The error state, unless every alert only needs the user: what ends a running job. A job
  // that is followed or uploading ends on it alike; other alerts are only logged.
  bool failsJob() const { return isError() && !isActionRequired(); }
  // An alerts text that is not the printer's empty form.
  bool hasAlertText() const { return !alerts.empty() && alerts != "::0"; }

  std::string rawLine() const;

  friend bool operator==(const PrinterStatus&, const PrinterStatus&) = default;
};

}  // namespace glimra
