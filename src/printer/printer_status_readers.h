#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace glimra {

// The printer's "printer-state-alerts" value as one text: a text as it is, an array joined
// with single blanks, anything else empty. The printer's "no alert" is "" or "::0".
std::string alertsText(const json::Value* value);

// The positive integers in an alerts text, in order, repeats kept.
std::vector<std::int64_t> alertCodes(std::string_view alerts);

// The known sentences of the codes joined with one blank; nothing when none is known.
std::optional<std::string> alertsMessage(const std::vector<std::int64_t>& codes);

// The fault sentence of a sub-state, when it has one.
std::optional<std::string> faultMessage(std::int64_t subState);

// "Printer alert raw: state=20 sub=2000 alerts=<empty> codes=[]", for logs and failures.
std::string rawAlertLine(const std::optional<std::string>& state, std::int64_t subState,
                         std::string_view alerts, const std::vector<std::int64_t>& codes);

// "[5306, 5401]".
std::string codeListText(const std::vector<std::int64_t>& codes);

}  // namespace glimra
