#include "printer/ble_frame.h"

#include <QStringDecoder>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace glimra {
namespace {

constexpr char kMarker = 0x7E;

std::uint8_t byteAt(const QByteArray& b, qsizetype i) {
  return static_cast<std::uint8_t>(b[i]);
}

std::uint16_t u16(const QByteArray& b, qsizetype i) {
  return static_cast<std::uint16_t>(byteAt(b, i) | byteAt(b, i + 1) << 8);
}

std::uint32_t u32(const QByteArray& b, qsizetype i) {
  return static_cast<std::uint32_t>(byteAt(b, i)) |
         static_cast<std::uint32_t>(byteAt(b, i + 1)) << 8 |
         static_cast<std::uint32_t>(byteAt(b, i + 2)) << 16 |
         static_cast<std::uint32_t>(byteAt(b, i + 3)) << 24;
}

void append16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void append32(QByteArray& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

// A JSON value as the platform's serialiser accepts it at the top level: object or array.
std::optional<nlohmann::json> parseContainer(const char* begin, const char* end) {
  nlohmann::json value = nlohmann::json::parse(begin, end, nullptr, false);
  if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
  return value;
}

bool parsesAsContainer(const QByteArray& b, qsizetype from, qsizetype length) {
  return parseContainer(b.constData() + from, b.constData() + from + length).has_value();
}

qsizetype endAt(const QByteArray& buffer, qsizetype position, qsizetype fallback) {
  return position < buffer.size() && buffer[position] == kMarker ? position : fallback;
}

// Follows JSON text byte by byte and tells which bytes stand outside strings, where brackets
// count.
class JsonStringState {
 public:
  // True when `c` is structural: outside any string and not its opening quote.
  bool structural(char c) {
    if (inString_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        inString_ = false;
      }
      return false;
    }
    if (c == '"') {
      inString_ = true;
      return false;
    }
    return true;
  }
  bool inString() const { return inString_; }

 private:
  bool inString_ = false;
  bool escaped_ = false;
};

// The first complete JSON object at or after `from`, by bracket depth outside strings.
std::optional<std::pair<qsizetype, qsizetype>> scanForObject(const QByteArray& b, qsizetype from) {
  qsizetype start = -1;
  int depth = 0;
  JsonStringState strings;
  for (qsizetype i = from; i < b.size(); ++i) {
    const char c = b[i];
    if (start < 0) {
      if (c == '{') {
        start = i;
        depth = 1;
      }
      continue;
    }
    if (!strings.structural(c)) continue;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
      if (depth == 0) {
        if (parsesAsContainer(b, start, i - start + 1)) return std::pair{start, i};
      }
    }
  }
  return std::nullopt;
}

bool isUseful(const nlohmann::json& value) {
  if (value.is_null()) return false;
  if (value.is_object()) return !value.empty();
  if (value.is_array()) {
    for (const auto& element : value) {
      if (!element.is_null() && !(element.is_object() && element.empty())) return true;
    }
    return false;
  }
  return true;
}

std::optional<QByteArray> closeRepairedJSON(const std::string& prefix, std::int64_t expectedID) {
  if (prefix.empty() || prefix.back() == ',' || prefix.back() == ':') return std::nullopt;
  std::vector<char> open;
  JsonStringState strings;
  for (const char c : prefix) {
    if (!strings.structural(c)) continue;
    if (c == '[' || c == '{') {
      open.push_back(c);
    } else if (c == ']' || c == '}') {
      if (open.empty() || open.back() != (c == ']' ? '[' : '{')) return std::nullopt;
      open.pop_back();
    }
  }
  if (strings.inString()) return std::nullopt;
  std::string closed = prefix;
  for (auto it = open.rbegin(); it != open.rend(); ++it) closed.push_back(*it == '[' ? ']' : '}');

  nlohmann::json object = nlohmann::json::parse(closed, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  const auto result = object.find("result");
  const auto value = result != object.end() ? result : object.find("error");
  if (value == object.end() || !isUseful(*value)) return std::nullopt;
  // An id that survived the cut is kept, so the reply is matched by what the printer sent.
  const auto id = object.find("id");
  if (id != object.end() && id->is_number()) {
    if (static_cast<std::int64_t>(id->get<double>()) != expectedID) return std::nullopt;
  } else {
    object["id"] = expectedID;
  }
  return QByteArray::fromStdString(object.dump());
}

}  // namespace

QByteArray makeBLEFrame(const QByteArray& payload, BLEFrameType type, std::uint32_t serial,
                        std::uint16_t partTotal, std::uint16_t partIndex, bool isData) {
  QByteArray frame;
  frame.reserve(payload.size() + kBLEFrameOverhead);
  frame.append(kMarker);
  frame.append(char{0x64});
  frame.append(char{0x00});
  frame.append(static_cast<char>(type.b1));
  frame.append(static_cast<char>(type.b2));
  frame.append(static_cast<char>(type.b3));
  frame.append(4, char{0});
  append32(frame, serial);
  append16(frame, partTotal);
  append16(frame, partIndex);
  const auto length = static_cast<std::uint16_t>((payload.size() & 0x3FF) + (isData ? 0x2000 : 0));
  append16(frame, length);
  frame.append(payload);
  std::uint8_t sum = 0;
  for (qsizetype i = 1; i < frame.size(); ++i)
    sum = static_cast<std::uint8_t>(sum + byteAt(frame, i));
  frame.append(static_cast<char>(sum));
  frame.append(kMarker);
  return frame;
}

std::optional<ParsedBLEFrame> parseBLEFrame(const QByteArray& buffer) {
  const qsizetype s = buffer.indexOf(kMarker);
  if (s < 0 || buffer.size() - s < kBLEFrameOverhead) return std::nullopt;
  ParsedBLEFrame frame;
  frame.serial = u32(buffer, s + 10);
  frame.partTotal = u16(buffer, s + 14);
  frame.partIndex = u16(buffer, s + 16);
  const qsizetype length = (byteAt(buffer, s + 19) & 0x03) * 256 + byteAt(buffer, s + 18);
  const qsizetype body = s + kBLEFrameHeader;

  const qsizetype declaredEnd = s + 21 + length;
  if (declaredEnd < buffer.size() && buffer[declaredEnd] == kMarker) {
    frame.body = buffer.mid(body, length);
    frame.frameEnd = declaredEnd;
    return frame;
  }
  if (frame.partTotal <= 1 && length > 0 && body + length <= buffer.size()) {
    for (qsizetype c = length; c >= length - 2; --c) {
      if (c <= 0 || body + c > buffer.size() || !parsesAsContainer(buffer, body, c)) continue;
      frame.body = buffer.mid(body, c);
      frame.frameEnd = endAt(buffer, body + c, body + c - 1);
      return frame;
    }
  }
  const auto object = scanForObject(buffer, body);
  if (!object) return std::nullopt;
  frame.body = buffer.mid(object->first, object->second - object->first + 1);
  frame.frameEnd = endAt(buffer, object->second + 1, object->second);
  return frame;
}

std::optional<std::int64_t> bleResponseID(const QByteArray& body) {
  const nlohmann::json value = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  const auto id = value.find("id");
  if (id == value.end() || !id->is_number()) return std::nullopt;
  if (id->is_number_float()) {
    const double number = std::trunc(id->get<double>());
    if (!std::isfinite(number) || std::abs(number) > 9.0e18) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (id->is_number_unsigned() && id->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return std::nullopt;
  return id->get<std::int64_t>();
}

bool hasIncompleteSinglePartFrame(const QByteArray& buffer) {
  const qsizetype s = buffer.indexOf(kMarker);
  if (s < 0 || buffer.size() - s < kBLEFrameHeader) return false;
  if (u16(buffer, s + 14) != 1 || u16(buffer, s + 16) != 1) return false;
  const qsizetype length = (byteAt(buffer, s + 19) & 0x03) * 256 + byteAt(buffer, s + 18);
  return buffer.size() - (s + kBLEFrameHeader) < length;
}

std::optional<std::string> partialFrameDescription(const QByteArray& buffer) {
  const qsizetype s = buffer.indexOf(kMarker);
  if (s < 0) return std::nullopt;
  const std::string bufferBytes = "bufferBytes=" + std::to_string(buffer.size());
  if (buffer.size() - s < kBLEFrameHeader) return bufferBytes;
  const qsizetype length = (byteAt(buffer, s + 19) & 0x03) * 256 + byteAt(buffer, s + 18);
  const QByteArray body = buffer.mid(s + kBLEFrameHeader);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString prefix = utf8.decode(body.left(160));
  const std::string text = utf8.hasError() ? std::string() : prefix.toStdString();
  return "partialFrame serial=" + std::to_string(u32(buffer, s + 10)) +
         " package=" + std::to_string(u16(buffer, s + 16)) + "/" +
         std::to_string(u16(buffer, s + 14)) + " declaredBody=" + std::to_string(length) +
         " availableBody=" + std::to_string(body.size()) + " " + bufferBytes +
         " bodyPrefix=" + text;
}

std::optional<QByteArray> repairPartialResponse(const QByteArray& buffer, std::int64_t expectedID) {
  const qsizetype s = buffer.indexOf(kMarker);
  if (s < 0 || buffer.size() - s <= kBLEFrameHeader) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(buffer.mid(s + kBLEFrameHeader));
  if (utf8.hasError() || !text.startsWith(QLatin1Char('{'))) return std::nullopt;
  qsizetype p = -1;
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    const QChar c = text[i];
    if (c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
      p = i + 1;
      break;
    }
  }
  if (p < 0) return std::nullopt;
  for (qsizetype cut = p; cut >= 1; --cut) {
    if (auto repaired = closeRepairedJSON(text.left(cut).toStdString(), expectedID))
      return repaired;
  }
  return std::nullopt;
}

std::string hexDump(const QByteArray& bytes, std::string_view separator, qsizetype maxBytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  const qsizetype count = std::min(bytes.size(), maxBytes);
  for (qsizetype i = 0; i < count; ++i) {
    if (i > 0) out.append(separator);
    out.push_back(digits[byteAt(bytes, i) >> 4]);
    out.push_back(digits[byteAt(bytes, i) & 0x0F]);
  }
  return out;
}

}  // namespace glimra
