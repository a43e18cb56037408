#include "platform/json.h"

#include <cmath>
#include <limits>

#include "platform/base64.h"

namespace glimra::json {
namespace {

constexpr int kMaxDepth = 256;

std::string joinPath(std::string_view head, const std::string& tail) {
  if (tail.empty()) return std::string(head);
  if (tail.front() == '[') return std::string(head) + tail;
  return std::string(head) + "." + tail;
}

std::string describe(const std::string& path, const std::string& reason) {
  return path.empty() ? reason : path + ": " + reason;
}

// Files are written with sorted keys: rebuilding as the map-backed type sorts every level.
// Strings are moved, not copied: documents carry megabytes of base64 image data.
Value sorted(Ordered& value) {
  switch (value.type()) {
    case Ordered::value_t::object: {
      Value object = Value::object();
      for (auto it = value.begin(); it != value.end(); ++it) object[it.key()] = sorted(it.value());
      return object;
    }
    case Ordered::value_t::array: {
      Value array = Value::array();
      for (auto& item : value) array.push_back(sorted(item));
      return array;
    }
    case Ordered::value_t::string:
      return std::move(value.get_ref<std::string&>());
    case Ordered::value_t::boolean:
      return value.get<bool>();
    case Ordered::value_t::number_integer:
      return value.get<std::int64_t>();
    case Ordered::value_t::number_unsigned:
      return value.get<std::uint64_t>();
    case Ordered::value_t::number_float:
      return value.get<double>();
    default:
      return nullptr;
  }
}

}  // namespace

DecodeError::DecodeError(std::string path, std::string reason)
    : std::runtime_error(describe(path, reason)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

DecodeError DecodeError::underKey(std::string_view key) const {
  return DecodeError(joinPath(key, path_), reason_);
}

DecodeError DecodeError::underIndex(std::size_t index) const {
  std::string head = "[";
  head += std::to_string(index);
  head += ']';
  return DecodeError(joinPath(head, path_), reason_);
}

ObjectReader::ObjectReader(const Value& value) : object_(value) {
  if (!value.is_object()) throw DecodeError({}, "expected an object");
}

const Value* ObjectReader::find(std::string_view key) const {
  const auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

Value parse(std::string_view text) {
  const Value::parser_callback_t limitDepth = [](int depth, Value::parse_event_t, Value&) {
    if (depth > kMaxDepth) throw DecodeError({}, "nested too deeply");
    return true;
  };
  try {
    return Value::parse(text.begin(), text.end(), limitDepth);
  } catch (const Value::exception& error) {
    throw DecodeError({}, std::string("not valid JSON (") + error.what() + ")");
  }
}

std::string writeCompact(const Ordered& value) {
  return value.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

std::string writePretty(Ordered value) {
  return sorted(value).dump(2, ' ', false, Value::error_handler_t::replace);
}

bool Codec<bool>::decode(const Value& value) {
  if (!value.is_boolean()) throw DecodeError({}, "expected true or false");
  return value.get<bool>();
}

double Codec<double>::decode(const Value& value) {
  if (!value.is_number()) throw DecodeError({}, "expected a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) throw DecodeError({}, "number out of range");
  return number;
}

std::int64_t Codec<std::int64_t>::decode(const Value& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw DecodeError({}, "integer out of range");
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_float()) {
    // A writer may spell a whole number as 2.0; a real fraction is corrupt data.
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::trunc(number) != number) {
      throw DecodeError({}, "expected an integer");
    }
    if (number < -9.2233720368547758e18 || number >= 9.2233720368547758e18) {
      throw DecodeError({}, "integer out of range");
    }
    return static_cast<std::int64_t>(number);
  }
  throw DecodeError({}, "expected an integer");
}

int Codec<int>::decode(const Value& value) {
  const std::int64_t number = Codec<std::int64_t>::decode(value);
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    throw DecodeError({}, "integer out of range");
  }
  return static_cast<int>(number);
}

std::string Codec<std::string>::decode(const Value& value) {
  if (!value.is_string()) throw DecodeError({}, "expected a text");
  return value.get<std::string>();
}

Uuid Codec<Uuid>::decode(const Value& value) {
  if (!value.is_string()) throw DecodeError({}, "expected a UUID text");
  if (auto id = Uuid::parse(value.get_ref<const std::string&>())) return *id;
  throw DecodeError({}, "malformed UUID");
}

QByteArray Codec<QByteArray>::decode(const Value& value) {
  if (!value.is_string()) throw DecodeError({}, "expected base64 text");
  if (auto bytes = base64Decode(value.get_ref<const std::string&>())) return std::move(*bytes);
  throw DecodeError({}, "invalid base64");
}

Ordered Codec<QByteArray>::encode(const QByteArray& value) {
  return base64Encode(value);
}

}  // namespace glimra::json
