#pragma once

#include <optional>
#include <string>

#include "platform/json.h"

namespace glimra {

// The JSON object every command travels in, on both links: {"id", "method", "params"},
// then each key of `extra` at the top level, replacing an envelope key of the same name.
json::Value commandEnvelope(int id, const std::string& method, const json::Value& params,
                            const std::optional<json::Value>& extra);

// A fresh command "id", uniform in 1...999999.
int newCommandID();

}  // namespace glimra
