#pragma once

// Checked JSON coding over nlohmann-json.
//
// Readers take `json::Value` (parsed input) and never trust it: a key of the wrong JSON
// type, a fraction where an integer belongs, an enumeration text outside its list, bad
// base64, a malformed UUID, a non-finite number or a text longer than kMaxTextBytes fails the
// decode with a DecodeError whose message names the key path ("placements[2].sizeHeight:
// expected a number").
// Absent and null both mean absent; keys a reader does not ask for are ignored.
//
// Writers build `json::Ordered` values, so compact output keeps declaration order; files
// are written pretty-printed with sorted keys.

#include <QByteArray>
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/uuid.h"

namespace glimra::json {

using Value = nlohmann::json;
using Ordered = nlohmann::ordered_json;

// The longest text a field holds, outside the bytes that travel as base64 (a document's
// images): a name, a file name, a path. Far more than a line edit takes (32,767 characters of
// at most three bytes each, with a number added to make a name unique) or a path, so whatever
// the application writes reads again; a file that holds more is refused before anything shows
// it, where a name of hundreds of megabytes held the window for as long as it took to lay out.
inline constexpr std::size_t kMaxTextBytes = std::size_t{128} << 10;

class DecodeError : public std::runtime_error {
 public:
  DecodeError(std::string path, std::string reason);

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

  // The same failure seen from the enclosing object or array.
  DecodeError underKey(std::string_view key) const;
  DecodeError underIndex(std::size_t index) const;

 private:
  std::string path_;
  std::string reason_;
};

// Codec<T>::decode(const Value&) -> T and Codec<T>::encode(const T&) -> Ordered, and where a
// value holds others, Codec<T>::take(Value&) -> T (see `take`).
// Value types code themselves through `static T fromJson(const Value&)` and
// `Ordered toJson() const`; enumerations through an EnumTexts specialisation.
template <class T>
struct Codec;

template <class T>
T decode(const Value& value) {
  return Codec<T>::decode(value);
}

// Decodes `value` and frees it, so what is decoded replaces its text instead of joining it: a
// document's embedded images are hundreds of megabytes of base64. Arrays and types that code
// themselves from a `fromJson(Value&&)` take their parts apart in turn.
template <class T>
T take(Value& value) {
  T result = [&value] {
    if constexpr (requires { Codec<T>::take(value); }) {
      return Codec<T>::take(value);
    } else {
      return Codec<T>::decode(value);
    }
  }();
  value = nullptr;
  return result;
}

template <class T>
Ordered encode(const T& value) {
  return Codec<T>::encode(value);
}

// Text forms of an enumeration, specialised beside the enumeration:
//   template <> struct EnumTexts<MediaType> {
//     static constexpr std::array<EnumText<MediaType>, 3> all{{...}};
//   };
template <class E>
struct EnumText {
  std::string_view text;
  E value;
};
template <class E>
struct EnumTexts;

template <class E>
std::string_view enumText(E value) {
  for (const auto& entry : EnumTexts<E>::all) {
    if (entry.value == value) return entry.text;
  }
  return {};
}

template <class E>
std::optional<E> enumFromText(std::string_view text) {
  for (const auto& entry : EnumTexts<E>::all) {
    if (entry.text == text) return entry.value;
  }
  return std::nullopt;
}

// Reads the keys of one JSON object.
class ObjectReader {
 public:
  // Throws DecodeError when `value` is not an object.
  explicit ObjectReader(const Value& value);
  // The same over a value that is taken apart as it is read (see `take`): each key is read
  // once at most.
  explicit ObjectReader(Value&& value);

  // The value under `key` when it is present and not null.
  const Value* find(std::string_view key) const;
  bool has(std::string_view key) const { return find(key) != nullptr; }

  template <class T>
  T required(std::string_view key) const {
    const Value* value = find(key);
    if (value == nullptr) throw DecodeError(std::string(key), "missing");
    return decodeUnder<T>(key, *value);
  }

  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const Value* value = find(key);
    if (value == nullptr) return std::nullopt;
    return decodeUnder<T>(key, *value);
  }

  template <class T>
  T optionalOr(std::string_view key, T fallback) const {
    const Value* value = find(key);
    if (value == nullptr) return fallback;
    return decodeUnder<T>(key, *value);
  }

 private:
  template <class T>
  T decodeUnder(std::string_view key, const Value& value) const {
    try {
      if (takenApart_ != nullptr) return take<T>(*takenApart_->find(key));
      return Codec<T>::decode(value);
    } catch (const DecodeError& error) {
      throw error.underKey(key);
    }
  }

  const Value& object_;
  Value* takenApart_ = nullptr;
};

// Parses JSON text; throws DecodeError for malformed text or nesting deeper than 256 levels.
Value parse(std::string_view text);

// Compact, keys in the order the writer added them (clipboard, user defaults).
std::string writeCompact(const Ordered& value);

// Two-space indentation, keys sorted at every level (files). Takes the value by value so a
// caller that hands it over (large documents) never holds two copies of its strings.
std::string writePretty(Ordered value);

// What a value names rather than holds (see `standIn`): a document's embedded images are
// written from where they are kept, never copied into its value as text.
struct Kept {
  // Written as they are: they need no escaping (base64, say).
  std::vector<std::string_view> texts;
  // Written as their base64 text, encoded piece by piece as it is written.
  std::vector<const QByteArray*> bytes;
};

// A value that writePretty writes as the JSON string `kept.texts[index]`.
Ordered standIn(std::size_t index);
// A value that writePretty writes as the base64 text of `kept.bytes[index]`.
Ordered bytesStandIn(std::size_t index);

// The same text, handed to `sink` in pieces: files of hundreds of megabytes of embedded
// images are written without building the whole text first. Stand-ins are written as what of
// `kept` they name.
void writePretty(Ordered value, const std::function<void(std::string_view)>& sink,
                 const Kept& kept = {});

// ---- codecs of the basic types ----

template <>
struct Codec<bool> {
  static bool decode(const Value& value);
  static Ordered encode(bool value) { return value; }
};

template <>
struct Codec<double> {
  static double decode(const Value& value);
  static Ordered encode(double value) { return value; }
};

template <>
struct Codec<std::int64_t> {
  static std::int64_t decode(const Value& value);
  static Ordered encode(std::int64_t value) { return value; }
};

template <>
struct Codec<int> {
  static int decode(const Value& value);
  static Ordered encode(int value) { return value; }
};

template <>
struct Codec<std::string> {
  static std::string decode(const Value& value);
  static Ordered encode(const std::string& value) { return value; }
};

template <>
struct Codec<Uuid> {
  static Uuid decode(const Value& value);
  static Ordered encode(const Uuid& value) { return value.text(); }
};

// Bytes travel as standard base64 text.
template <>
struct Codec<QByteArray> {
  static QByteArray decode(const Value& value);
  static Ordered encode(const QByteArray& value);
};

template <class T>
struct Codec<std::vector<T>> {
  static std::vector<T> decode(const Value& value) {
    return eachItem(value, [](const Value& item) { return Codec<T>::decode(item); });
  }
  static std::vector<T> take(Value& value) {
    return eachItem(value, [](Value& item) { return json::take<T>(item); });
  }
  static Ordered encode(const std::vector<T>& values) {
    Ordered array = Ordered::array();
    for (const auto& value : values) array.push_back(Codec<T>::encode(value));
    return array;
  }

 private:
  template <class V, class DecodeItem>
  static std::vector<T> eachItem(V& value, const DecodeItem& decodeItem) {
    if (!value.is_array()) throw DecodeError({}, "expected an array");
    std::vector<T> result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      try {
        result.push_back(decodeItem(value[i]));
      } catch (const DecodeError& error) {
        throw error.underIndex(i);
      }
    }
    return result;
  }
};

template <class T>
concept HasEnumTexts = requires {
  EnumTexts<T>::all;
};

template <class T>
concept SelfCoding = requires(const Value& value, const T& t) {
  { T::fromJson(value) } -> std::same_as<T>;
  { t.toJson() } -> std::same_as<Ordered>;
};

template <HasEnumTexts T>
struct Codec<T> {
  static T decode(const Value& value) {
    if (!value.is_string()) throw DecodeError({}, "expected a text");
    const auto& text = value.get_ref<const std::string&>();
    if (auto result = enumFromText<T>(text)) return *result;
    throw DecodeError({}, "unknown value \"" + text + "\"");
  }
  static Ordered encode(T value) { return std::string(enumText(value)); }
};

template <SelfCoding T>
struct Codec<T> {
  static T decode(const Value& value) { return T::fromJson(value); }
  // The type's `fromJson(Value&&)` where it has one.
  static T take(Value& value) { return T::fromJson(std::move(value)); }
  static Ordered encode(const T& value) { return value.toJson(); }
};

}  // namespace glimra::json
