#pragma once

#include <qcoro/qcorotask.h>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace glimra {

class PrintTransport;

// Reading and writing the printer's properties ("get-prop", "set-prop"), shared by the
// diagnostics and the settings the user can change.

// The values a get-prop "result" gives for the requested names: an object by member name,
// an array by position (an element that is an object answers with its member of that
// name). Anything else gives nothing.
std::map<std::string, std::string> propValues(const json::Value* result,
                                              const std::vector<std::string>& names);

// How a reply value is shown: a text as it is, a number in decimal, an object or array as
// pretty-printed JSON with sorted keys.
std::string diagnosticValueText(const json::Value& value);

// The "error-code" member as an integer: a number (cut toward zero) or integer text.
std::optional<std::int64_t> errorCodeValue(const json::Value& object);

// Throws PrintTransportError.badResponse unless the set-prop reply reports error code 0.
void checkSetPropResponse(const json::Value& reply);

// Throws unless the printer reports itself idle (state 20, sub-state 2000); the alerts do not
// matter. A failed request throws its own error.
QCoro::Task<void> ensurePrinterIdle(PrintTransport& link);

}  // namespace glimra
