#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>

#include "platform/json.h"

namespace glimra::json {

// How deep `parse` lets arrays and objects nest.
inline constexpr int kMaxDepth = 256;

// Strings at least this long are a file's embedded images (their base64 text): see
// ParseOptions::longString.
inline constexpr std::size_t kLongString = std::size_t{64} << 10;

// What a parse lets its text hold, and what it does with the long strings.
struct ParseOptions {
  int maxDepth = kMaxDepth;
  // The longest string, escapes counted as written.
  std::size_t maxStringBytes = std::numeric_limits<std::size_t>::max();
  // The text outside the long strings: everything else becomes values many times the size of
  // their text, so this is what bounds the memory of a parse.
  std::size_t maxStructureBytes = std::numeric_limits<std::size_t>::max();
  // What the value holds in place of each long plain-ASCII string: the string itself when not
  // given.
  std::function<Value(std::string_view)> longString;
  // Past each long string, hears how many bytes from the start of the text are never looked
  // at again.
  std::function<void(std::size_t)> consumed;
};

// A JSON reader tuned for the application's files, which are mostly long base64 strings:
// plain ASCII strings are copied in one piece instead of byte by byte. Anything unusual
// inside a string or a number (escapes, non-ASCII text, exotic numbers) is handed to the
// library's own reader, so the results are the same. Throws DecodeError.
Value parseFast(std::string_view text, const ParseOptions& options = {});

// The same over a text that arrives as it is read: the text lies from `text` on, and `more`,
// called whenever the parse needs bytes past those filled so far, fills some more and gives
// how many are filled from `text` on (as many as before at the end). Nothing past the bytes
// filled is ever looked at.
Value parseFast(const char* text, const std::function<std::size_t()>& more,
                const ParseOptions& options = {});

}  // namespace glimra::json
