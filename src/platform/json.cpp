/*
 * Turns parsed JSON into checked C++ values and writes values back as text. A codec that refuses a
 * value throws a DecodeError with an empty path, and the callers around it rebuild that error with
 * their key or index in front as it travels outward. Pretty output first moves the ordered tree
 * into a sorted one, then a buffered writer walks that tree and hands pieces to a sink. Binary
 * values in the tree carry only an index into Kept, so the kept texts and bytes must stay alive
 * until the writing ends.
 */
#include "platform/json.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/base64.h"
#include "platform/json_parser.h"

namespace glimra::json {
namespace {

// An index joins without a dot and a key with one: "placements" and "[2].sizeHeight" give
// "placements[2].sizeHeight", while "[2]" and "sizeHeight" give "[2].sizeHeight".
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
      // Value keeps its keys in a sorted map, so inserting in any order sorts them; the recursion
      // does the same for the levels below.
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
    case Ordered::value_t::binary:
      // The subtype has to come along, since writeStandIn picks the kept list by it.
      return Value::binary(value.get_binary(), value.get_binary().subtype());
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

// Stand-ins are binary values, which no JSON text parses into: their bytes are the index of
// what they name, under a subtype for each kind.
constexpr std::uint8_t kStandInSubtype = 0x4B;
constexpr std::uint8_t kBytesStandInSubtype = 0x42;

// The index is stored in the machine's own byte order, which is enough because standInIndex reads
// it back with the same memcpy.
Ordered standInOf(std::size_t index, std::uint8_t subtype) {
  const auto number = static_cast<std::uint64_t>(index);
  std::vector<std::uint8_t> bytes(sizeof number);
  std::memcpy(bytes.data(), &number, sizeof number);
  return Ordered::binary(std::move(bytes), subtype);
}

std::size_t standInIndex(const Value::binary_t& bytes) {
  std::uint64_t index = 0;
  // Checked before the memcpy, which would otherwise read past the end of a shorter value.
  if (bytes.size() != sizeof index) throw std::logic_error("a binary value that names nothing");
  std::memcpy(&index, bytes.data(), sizeof index);
  return static_cast<std::size_t>(index);
}

// Writes text exactly as the library's dump(2) does, but in pieces and with a fast path for
// long plain strings (base64 image data), which the library would escape byte by byte.
class PrettyWriter {
 public:
  // Both arguments are held by reference and must outlive the writer.
  PrettyWriter(const std::function<void(std::string_view)>& sink, const Kept& kept)
      : sink_(sink), kept_(kept) {}
  // Hands on the last partial buffer, also while an exception unwinds. A destructor is noexcept by
  // default, so a sink that throws here ends the program.
  ~PrettyWriter() { flush(); }

  void write(const Value& value, int level) {
    switch (value.type()) {
      case Value::value_t::object:
        writeContainer(value, level, '{', '}', true);
        return;
      case Value::value_t::array:
        writeContainer(value, level, '[', ']', false);
        return;
      case Value::value_t::string:
        writeString(value.get_ref<const std::string&>());
        return;
      case Value::value_t::binary:
        writeStandIn(value.get_binary());
        return;
      default:
        buffer_ += value.dump();
        flushIfLarge();
    }
  }

 private:
  void writeContainer(const Value& value, int level, char open, char close, bool withKeys) {
    // An empty container stays on one line as {} or [], as the library writes it.
    if (value.empty()) {
      buffer_ += open;
      buffer_ += close;
      return;
    }
    buffer_ += open;
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      buffer_ += first ? "\n" : ",\n";
      first = false;
      // The level is the depth of the container itself: in {"a":[1]}, "a" is indented by 2 spaces,
      // the 1 by 4 and the closing ] by 2 again.
      buffer_.append(static_cast<std::size_t>(2 * (level + 1)), ' ');
      if (withKeys) {
        writeString(it.key());
        buffer_ += ": ";
      }
      write(it.value(), level + 1);
    }
    buffer_ += '\n';
    buffer_.append(static_cast<std::size_t>(2 * level), ' ');
    buffer_ += close;
  }

  void writeString(std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
      // Where char is signed, bytes from 0x80 up are negative and fail the first test; the cast
      // refuses them where it is unsigned.
      return c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80;
    });
    if (!plain) {
      // With the replace handler, invalid UTF-8 becomes the replacement character, where the
      // library's default would throw in the middle of the output.
      buffer_ += Value(std::string(text)).dump(-1, ' ', false, Value::error_handler_t::replace);
      flushIfLarge();
      return;
    }
    writePlainString(text);
  }

  void writeStandIn(const Value::binary_t& standIn) {
    const std::size_t index = standInIndex(standIn);
    switch (standIn.subtype()) {
      case kStandInSubtype:
        // An index beyond the kept list throws std::out_of_range through at().
        writePlainString(kept_.texts.at(index));
        return;
      case kBytesStandInSubtype:
        writeBase64(*kept_.bytes.at(index));
        return;
      default:
        throw std::logic_error("a binary value that stands in for nothing kept");
    }
  }

  // Encoded a piece at a time into the buffer: never held whole as text.
  void writeBase64(const QByteArray& bytes) {
    // A multiple of three bytes encodes without padding, so the pieces join into the same text as
    // one encoding of the whole: 65536 / 4 * 3 = 49152 bytes give 65536 characters. Only the last
    // piece may end in padding.
    constexpr std::size_t kPieceBytes = kChunk / 4 * 3;
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    buffer_ += '"';
    for (std::size_t at = 0; at < all.size(); at += kPieceBytes) {
      appendBase64(buffer_, all.substr(at, kPieceBytes));
      flushIfLarge();
    }
    buffer_ += '"';
    flushIfLarge();
  }

  // A text known to need no escaping.
  void writePlainString(std::string_view text) {
    buffer_ += '"';
    // A long text goes to the sink directly, without a copy into the buffer. What is buffered, the
    // opening quote included, must go out first to keep the order.
    if (text.size() > kChunk) {
      flush();
      sink_(text);
    } else {
      buffer_ += text;
    }
    buffer_ += '"';
    flushIfLarge();
  }

  void flushIfLarge() {
    if (buffer_.size() >= kChunk) flush();
  }
  void flush() {
    if (buffer_.empty()) return;
    // The piece is a view of the buffer, which is cleared right after, so a sink must use or copy
    // it before returning.
    sink_(buffer_);
    buffer_.clear();
  }

  // Must stay a multiple of 4 for the piece size in writeBase64 to come out as a multiple of 3.
  static constexpr std::size_t kChunk = 1 << 16;
  const std::function<void(std::string_view)>& sink_;
  const Kept& kept_;
  std::string buffer_;
};

}  // namespace

// The base class is initialised before the members, so describe reads both strings before they are
// moved from.
DecodeError::DecodeError(std::string path, std::string reason)
    : std::runtime_error(describe(path, reason)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

// Called from the innermost level outward: a failure at "sizeHeight" becomes "[2].sizeHeight"
// through underIndex(2), then "placements[2].sizeHeight" here.
DecodeError DecodeError::underKey(std::string_view key) const {
  return DecodeError(joinPath(key, path_), reason_);
}

DecodeError DecodeError::underIndex(std::size_t index) const {
  std::string head = "[";
  head += std::to_string(index);
  head += ']';
  return DecodeError(joinPath(head, path_), reason_);
}

// Only a reference is kept, so the value must outlive the reader.
ObjectReader::ObjectReader(const Value& value) : object_(value) {
  if (!value.is_object()) throw DecodeError({}, "expected an object");
}

// Nothing is moved here: the pointer to the caller's value makes decodeUnder take each part, which
// leaves null behind. A second read of the same key therefore finds it missing.
ObjectReader::ObjectReader(Value&& value) : ObjectReader(std::as_const(value)) {
  takenApart_ = &value;
}

const Value* ObjectReader::find(std::string_view key) const {
  const auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

Value parse(std::string_view text) {
  return parseFast(text);
}

std::string writeCompact(const Ordered& value) {
  return value.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

std::string writePretty(Ordered value) {
  std::string text;
  writePretty(std::move(value), [&text](std::string_view piece) { text.append(piece); });
  return text;
}

Ordered standIn(std::size_t index) {
  return standInOf(index, kStandInSubtype);
}

Ordered bytesStandIn(std::size_t index) {
  return standInOf(index, kBytesStandInSubtype);
}

void writePretty(Ordered value, const std::function<void(std::string_view)>& sink,
                 const Kept& kept) {
  const Value sortedValue = sorted(value);
  // Must follow the sorting, which reads this tree.
  value = nullptr;  // its strings were moved out; let the rest go before writing
  // The temporary writer is destroyed at the end of this statement, which flushes the rest while
  // the sorted tree and the sink still exist.
  PrettyWriter(sink, kept).write(sortedValue, 0);
}

bool Codec<bool>::decode(const Value& value) {
  if (!value.is_boolean()) throw DecodeError({}, "expected true or false");
  return value.get<bool>();
}

// Integers are accepted too and converted, so those beyond 2^53 may be rounded.
double Codec<double>::decode(const Value& value) {
  if (!value.is_number()) throw DecodeError({}, "expected a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) throw DecodeError({}, "number out of range");
  return number;
}

std::int64_t Codec<std::int64_t>::decode(const Value& value) {
  // The library counts unsigned numbers as integers as well; they are left to the next branch,
  // since a large one would turn negative here.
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
    // The bounds are -2^63, which fits, and 2^63, which is one too many, hence < and >=. The test
    // precedes the cast because converting a double out of range is undefined.
    if (number < -9.2233720368547758e18 || number >= 9.2233720368547758e18) {
      throw DecodeError({}, "integer out of range");
    }
    return static_cast<std::int64_t>(number);
  }
  throw DecodeError({}, "expected an integer");
}

// Goes through the 64-bit codec, so 2.0 is accepted and 2.5 refused here as well.
int Codec<int>::decode(const Value& value) {
  const std::int64_t number = Codec<std::int64_t>::decode(value);
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    throw DecodeError({}, "integer out of range");
  }
  return static_cast<int>(number);
}

std::string Codec<std::string>::decode(const Value& value) {
  if (!value.is_string()) throw DecodeError({}, "expected a text");
  const auto& text = value.get_ref<const std::string&>();
  // Counts UTF-8 bytes, not characters; a text of exactly 131072 bytes still passes.
  if (text.size() > kMaxTextBytes) {
    throw DecodeError({}, "a text longer than " + std::to_string(kMaxTextBytes) + " bytes");
  }
  return text;
}

Uuid Codec<Uuid>::decode(const Value& value) {
  if (!value.is_string()) throw DecodeError({}, "expected a UUID text");
  if (auto id = Uuid::parse(value.get_ref<const std::string&>())) return *id;
  throw DecodeError({}, "malformed UUID");
}

// The limit on text length is not applied here, since embedded images arrive this way.
QByteArray Codec<QByteArray>::decode(const Value& value) {
  if (!value.is_string()) throw DecodeError({}, "expected base64 text");
  if (auto bytes = base64Decode(value.get_ref<const std::string&>())) return std::move(*bytes);
  throw DecodeError({}, "invalid base64");
}

// Builds the whole base64 text in memory, unlike bytesStandIn, whose bytes are encoded in pieces
// during writing.
Ordered Codec<QByteArray>::encode(const QByteArray& value) {
  return base64Encode(value);
}

}  // namespace glimra::json
