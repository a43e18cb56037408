#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "platform/json.h"

namespace glimra {

// Printer replies are outside input, so they are read by the strict reader: its depth cap
// keeps a deeply nested reply from exhausting the stack when it is written to the log.

// The reply's JSON value; nothing when the bytes are not JSON.
std::optional<json::Value> parseReplyJSON(const QByteArray& bytes);

// A reply's "id" as the integer it stands for (a fraction cut off toward zero); nothing when
// it is not a JSON number or lies beyond the integers.
std::optional<std::int64_t> replyNumberID(const json::Value& id);

}  // namespace glimra
