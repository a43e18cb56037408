/*
 * Digs a serial number out of a JSON reply whose shape is not fixed. serialFromReply tries a
 * one-element "result" array first, then search walks the whole reply, with searchObject and
 * searchArray testing their own members before they recurse through search. The first hit wins, so
 * the order of the steps decides which value is returned when several would fit.
 */
#include "printer/ble_serial_reply.h"

#include <QString>
#include <array>
#include <cmath>
#include <cstdint>

namespace glimra {
namespace {

// Replies come from the printer: a pathological nesting must not exhaust the stack.
constexpr int kMaxDepth = 32;

std::optional<std::string> trimmed(const std::string& text) {
  std::string result = QString::fromStdString(text).trimmed().toStdString();
  if (result.empty()) return std::nullopt;
  return result;
}

// Writes a whole-valued float without its fraction, so 12345.0 becomes "12345". The 9.0e15 limit
// lies just below 2^53, up to which a double holds every integer exactly, and keeps the cast
// within 64 bits. Infinities, NaN and values that are not numbers give nothing.
std::optional<std::string> numberText(const json::Value& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  if (number == std::floor(number) && std::fabs(number) < 9.0e15) {
    return std::to_string(static_cast<std::int64_t>(number));
  }
  return value.dump();
}

// A text that is not empty once trimmed and does not name the property, else a number.
std::optional<std::string> serialValue(const json::Value& value) {
  if (value.is_string()) {
    const auto text = trimmed(value.get<std::string>());
    if (text && !isSerialKeyName(*text)) return text;
    return std::nullopt;
  }
  return numberText(value);
}

bool namesSerial(const json::Value& value) {
  return value.is_string() && isSerialKeyName(value.get<std::string>());
}

// Looks at the member values, not at the keys: {"name": "sn", "value": "A1"} qualifies through its
// "name".
bool objectNamesSerial(const json::Value& object) {
  for (const char* key : {"name", "key", "prop", "property", "code"}) {
    const auto it = object.find(key);
    if (it != object.end() && namesSerial(*it)) return true;
  }
  for (const auto& member : object) {
    if (namesSerial(member)) return true;
  }
  return false;
}

// Declared ahead because searchObject and searchArray call it and it calls them.
std::optional<std::string> search(const json::Value& value, int depth);

std::optional<std::string> searchObject(const json::Value& object, int depth) {
  // Exact key names go first. A blank text or a nested value under one of them does not end the
  // search; the next key is tried.
  for (const char* key : {"serial-number", "serialNumber", "serial_number", "serial", "sn"}) {
    const auto it = object.find(key);
    if (it == object.end()) continue;
    if (it->is_string()) {
      if (auto text = trimmed(it->get<std::string>())) return text;
    }
    if (auto number = numberText(*it)) return number;
  }
  // The object is a name/value pair, so the serial sits under a neutral key that would mean
  // nothing without the name beside it.
  if (objectNamesSerial(object)) {
    for (const char* key : {"value", "val", "result", "data"}) {
      const auto it = object.find(key);
      if (it == object.end()) continue;
      if (auto serial = serialValue(*it)) return serial;
    }
  }
  // Looser key match, so that "device_sn" is found too. serialValue takes only texts and numbers,
  // which leaves nested objects and arrays to the recursion below.
  for (const auto& [key, member] : object.items()) {
    const QString name = QString::fromStdString(key);
    if (!name.contains(QLatin1String("serial"), Qt::CaseInsensitive) &&
        !name.contains(QLatin1String("sn"), Qt::CaseInsensitive)) {
      continue;
    }
    if (auto serial = serialValue(member)) return serial;
  }
  for (const auto& member : object) {
    if (auto serial = search(member, depth + 1)) return serial;
  }
  return std::nullopt;
}

std::optional<std::string> searchArray(const json::Value& array, int depth) {
  // A lone element may be the bare serial. In a longer array only an element right after a name
  // counts, as in ["serial-number", "A1"].
  if (array.size() == 1) {
    if (auto serial = serialValue(array[0])) return serial;
  }
  for (std::size_t k = 1; k < array.size(); ++k) {
    if (!namesSerial(array[k - 1])) continue;
    if (auto serial = serialValue(array[k])) return serial;
  }
  for (const auto& element : array) {
    if (auto serial = search(element, depth + 1)) return serial;
  }
  return std::nullopt;
}

std::optional<std::string> search(const json::Value& value, int depth) {
  // The reply itself is depth 0, so containers more than 32 levels below it are not entered. Plain
  // values yield nothing here; the object or array holding them has already tested them.
  if (depth > kMaxDepth) return std::nullopt;
  if (value.is_object()) return searchObject(value, depth);
  if (value.is_array()) return searchArray(value, depth);
  return std::nullopt;
}

}  // namespace

bool isSerialKeyName(std::string_view text) {
  // Dropping everything but ASCII letters and digits makes spellings equal: "Serial-Number" folds
  // to "serialnumber" and "S/N" to "sn".
  std::string folded;
  for (const char c : text) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) folded += lower;
  }
  return folded == "serialnumber" || folded == "serial" || folded == "sn";
}

std::optional<std::string> serialFromReply(const json::Value& reply) {
  const auto result = reply.find("result");
  if (reply.is_object() && result != reply.end() && result->is_array() && result->size() == 1) {
    if (auto serial = serialValue((*result)[0])) return serial;
  }
  auto serial = search(reply, 0);
  if (!serial) return std::nullopt;
  return trimmed(*serial);
}

}  // namespace glimra
