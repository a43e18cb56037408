#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace glimra {

// The printer's serial number in its reply to a "get-prop" for "serial-number", trimmed.
// Printers answer in several shapes (a one-element array, a name/value pair, an object
// member), so the reply is searched in a fixed order of likely places.
std::optional<std::string> serialFromReply(const json::Value& reply);

// Whether a text names the serial property ("serial-number", "Serial Number", "SN", ...),
// and so is never itself taken as the serial.
bool isSerialKeyName(std::string_view text);

}  // namespace glimra
