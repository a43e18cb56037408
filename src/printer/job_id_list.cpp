/*
 * Finds the first usable job id in a JSON value of unknown shape. walk descends through arrays and
 * a few object keys until it meets a number or a text, and positiveID then refuses zero and
 * negative values before the 32-bit range check.
 */
#include "printer/job_id_list.h"

#include "platform/ascii_text.h"

#include <limits>
#include <string_view>

#include "printer/lenient_readers.h"

namespace glimra {
namespace {

// Replies are parsed with a depth limit already; this keeps the walk bounded on its own.
constexpr int kMaxDepth = 32;

std::optional<std::uint32_t> positiveID(std::optional<std::int64_t> value) {
  if (!value || *value <= 0) return std::nullopt;
  return jobIDFromInteger(value);
}

// Parts that are blank, unreadable or not a valid id are passed over: "0;;17" gives 17.
std::optional<std::uint32_t> fromText(std::string_view text) {
  while (!text.empty()) {
    const auto end = text.find(';');
    std::string_view part = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    part = trimAsciiSpace(part);
    if (part.empty()) continue;
    if (const auto id = positiveID(parseIntegerText(part))) return id;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> walk(const json::Value* value, int depth) {
  // A null pointer stands for an absent value and simply yields no id.
  if (value == nullptr || depth > kMaxDepth) return std::nullopt;
  if (value->is_number()) return positiveID(lenientInt(value));
  if (value->is_string()) return fromText(value->get_ref<const std::string&>());
  if (value->is_array()) {
    for (const auto& element : *value) {
      if (const auto id = walk(&element, depth + 1)) return id;
    }
    return std::nullopt;
  }
  if (value->is_object()) {
    // A key without a usable id does not end the search: {"job-id-list": [], "job-id": 5} gives 5.
    for (const char* key : {"job-id-list", "job_id_list", "job-id", "job_id", "result"}) {
      if (const auto id = walk(memberOf(*value, key), depth + 1)) return id;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> jobIDFromInteger(std::optional<std::int64_t> value) {
  // Zero passes here, unlike in positiveID. Checking before the cast matters, as 4294967296 would
  // otherwise wrap to 0.
  if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> parseJobIDList(const json::Value* value) {
  return walk(value, 0);
}

}  // namespace glimra
