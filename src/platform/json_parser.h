#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/json.h"

namespace glimra::json {

// How deep `parse` lets arrays and objects nest.
inline constexpr int kMaxDepth = 256;

// A JSON reader tuned for the application's files, which are mostly long base64 strings:
// plain ASCII strings are copied in one piece instead of byte by byte. Anything unusual
// inside a string or a number (escapes, non-ASCII text, exotic numbers) is handed to the
// library's own reader, so the results are the same. Nesting is capped at `maxDepth`.
// Past each long string, `consumed` (when given) hears how many bytes from the start of
// `text` are never looked at again. Throws DecodeError.
Value parseFast(std::string_view text, int maxDepth,
                const std::function<void(std::size_t)>& consumed = {});

}  // namespace glimra::json
