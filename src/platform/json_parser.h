#pragma once

#include <string_view>

#include "platform/json.h"

namespace glimra::json {

// A JSON reader tuned for the application's files, which are mostly long base64 strings:
// plain ASCII strings are copied in one piece instead of byte by byte. Anything unusual
// inside a string or a number (escapes, non-ASCII text, exotic numbers) is handed to the
// library's own reader, so the results are the same. Nesting is capped at `maxDepth`.
// Throws DecodeError.
Value parseFast(std::string_view text, int maxDepth);

}  // namespace glimra::json
