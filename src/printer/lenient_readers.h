#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace glimra {

// Printer replies are read leniently: a number may come as a JSON number or as decimal
// text, a pair of counters as text with a slash. The readers give nothing instead of
// failing. A value is a pointer into a reply, null when the key is missing.

// The value under `key` when `object` is an object that has it.
const json::Value* memberOf(const json::Value& object, std::string_view key);
// The element at `index` when `array` is an array that long.
const json::Value* elementOf(const json::Value& array, std::size_t index);

// The whole text as a decimal integer with an optional sign; no blanks; nothing on overflow.
std::optional<std::int64_t> parseIntegerText(std::string_view text);

// A JSON number (a fraction cut off toward zero) or integer text.
std::optional<std::int64_t> lenientInt(const json::Value* value);
// A text trimmed of blanks and line breaks, or a number in decimal ("12", "3.5").
std::optional<std::string> lenientText(const json::Value* value);

struct IntegerPair {
  std::int64_t first = 0;
  std::int64_t second = 0;

  friend bool operator==(const IntegerPair&, const IntegerPair&) = default;
};

// "2/3" or " 2 / 3 ": two integers around the first slash, the second above 0.
std::optional<IntegerPair> slashPair(const json::Value* value);

struct CopyCounters {
  std::int64_t copyIndex = 0;  // from 0
  std::int64_t copies = 1;

  friend bool operator==(const CopyCounters&, const CopyCounters&) = default;
};

// Which copy of how many the job record says the printer is on.
CopyCounters copyCounters(const json::Value& jobInfo, std::int64_t fallbackCopies);

}  // namespace glimra
