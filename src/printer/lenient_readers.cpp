/*
 * Turns loosely typed JSON fields into integers, texts and copy counters. Lookups return pointers
 * into the reply, and the readers accept null, so a missing key flows through as an empty result
 * without a check at each call. copyCounters() builds on the other readers to settle on one
 * zero-based copy index and a total of at least 1.
 */
#include "printer/lenient_readers.h"

#include "platform/ascii_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace glimra {
namespace {

// Subtracting from the smallest value would overflow, which is undefined for signed integers, so
// that value is returned as it is.
std::int64_t minusOne(std::int64_t value) {
  return value == std::numeric_limits<std::int64_t>::min() ? value : value - 1;
}

std::string numberText(const json::Value& number) {
  if (number.is_number_integer()) return number.dump();
  // Shortest text that reads back as the same double, in the C locale.
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), number.get<double>());
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

// The pointer borrows from the object and is valid only while that object lives unchanged.
const json::Value* memberOf(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const json::Value* elementOf(const json::Value& array, std::size_t index) {
  if (!array.is_array() || index >= array.size()) return nullptr;
  return &array[index];
}

std::optional<std::int64_t> parseIntegerText(std::string_view text) {
  // from_chars takes a minus sign but no plus, so the plus is removed by hand; the second test
  // keeps "+-5" from passing as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer must reach the end of the text, so "12a" gives nothing instead of 12.
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> lenientInt(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  // Unsigned values go first so that one above the signed maximum is refused before the cast could
  // wrap it to a negative number.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double number = std::trunc(value->get<double>());
    // Beyond the integer range (or not finite) there is no integer to give.
    if (!(number >= -9.2e18 && number <= 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value->is_string()) return parseIntegerText(value->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::string> lenientText(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return std::string(trimAsciiSpace(value->get_ref<const std::string&>()));
  if (value->is_number()) return numberText(*value);
  return std::nullopt;
}

std::optional<IntegerPair> slashPair(const json::Value* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const std::string_view text = value->get_ref<const std::string&>();
  // Only the first slash splits, so "2/3/4" leaves "3/4" as the second part, which does not parse.
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view first = text.substr(0, slash);
  const std::string_view second = text.substr(slash + 1);
  if (first.empty() || second.empty()) return std::nullopt;
  const auto a = parseIntegerText(trimAsciiSpace(first));
  const auto b = parseIntegerText(trimAsciiSpace(second));
  if (!a || !b || *b <= 0) return std::nullopt;
  return IntegerPair{*a, *b};
}

// A slash pair in the page field wins, then one in the copies field, then separate numbers. "2/3"
// gives index 1 of 3, "5/3" gives index 2, and "0/3" gives index 0.
CopyCounters copyCounters(const json::Value& jobInfo, std::int64_t fallbackCopies) {
  const json::Value* page = memberOf(jobInfo, "printing-page-number");
  const json::Value* copies = memberOf(jobInfo, "copies");
  // The printer counts its copies from 1, in either form; a count beyond the copies is the
  // last one, so the copy shown never runs past them or back.
  const auto counted = [](std::int64_t number, std::int64_t total) {
    return CopyCounters{std::clamp<std::int64_t>(minusOne(number), 0, total - 1), total};
  };
  if (const auto pair = slashPair(page)) return counted(pair->first, pair->second);
  if (const auto pair = slashPair(copies)) return counted(pair->first, pair->second);
  std::int64_t total = fallbackCopies;
  if (const auto pages = lenientInt(memberOf(jobInfo, "total-pages"))) {
    total = *pages;
  } else if (const auto count = lenientInt(copies)) {
    total = *count;
  }
  // Clamping needs an upper bound of at least 0, so the total must be 1 or more here; slashPair()
  // already refuses smaller totals.
  total = std::max<std::int64_t>(total, 1);
  const auto number = lenientInt(page);
  return number ? counted(*number, total) : CopyCounters{0, total};
}

}  // namespace glimra
