#include "printer/ble_frame.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/utf8_text.h"
#include "printer/reply_json.h"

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
bool parsesAsContainer(const QByteArray& b, qsizetype from, qsizetype length) {
  const auto value = parseReplyJSON(QByteArray::fromRawData(b.constData() + from, length));
  return value && (value->is_object() || value->is_array());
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
        // A balanced candidate fails only at a byte no JSON text can go on from, and every
        // later candidate starts with this one, so none of them can parse either. Stopping
        // here keeps the scan to one parse, however long the buffer.
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

bool isUseful(const json::Value& value) {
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

// The cuts of the first `longest` bytes of a reply's text that appending brackets can close,
// longest first: none ends inside a string or after a comma or colon, and none reaches a
// closing bracket that does not match its opener. One pass over the text; each cut keeps only
// its innermost open bracket, whose chain of outer ones the cuts share, so the cuts of a
// deeply nested text take no more room than the text.
class ClosableCuts {
 public:
  ClosableCuts(std::string_view text, qsizetype longest) {
    int top = -1;
    JsonStringState strings;
    for (qsizetype i = 0; i < longest; ++i) {
      const char c = text[static_cast<std::size_t>(i)];
      if (strings.structural(c)) {
        if (c == '[' || c == '{') {
          brackets_.push_back({c == '[' ? ']' : '}', top});
          top = static_cast<int>(brackets_.size()) - 1;
        } else if (c == ']' || c == '}') {
          if (top < 0 || brackets_[static_cast<std::size_t>(top)].closer != c) break;
          top = brackets_[static_cast<std::size_t>(top)].outer;
        }
      }
      if (strings.inString() || c == ',' || c == ':') continue;
      cuts_.push_back({i + 1, top});
    }
    std::reverse(cuts_.begin(), cuts_.end());
  }

  struct Cut {
    qsizetype length = 0;
    int innermost = -1;  // the innermost bracket open at the cut; -1: none
  };
  const std::vector<Cut>& cuts() const { return cuts_; }

  // The cut's text with its open brackets closed, innermost first.
  QByteArray closed(std::string_view text, const Cut& cut) const {
    QByteArray bytes(text.data(), cut.length);
    for (int open = cut.innermost; open >= 0;
         open = brackets_[static_cast<std::size_t>(open)].outer)
      bytes.append(brackets_[static_cast<std::size_t>(open)].closer);
    return bytes;
  }

 private:
  struct Bracket {
    char closer;
    int outer;  // the bracket around this one; -1: none
  };
  std::vector<Bracket> brackets_;
  std::vector<Cut> cuts_;
};

enum class CutVerdict {
  repaired,
  notClosable,  // shorter cuts may still close
  foreign,      // the cut shows the id of another command
  hopeless,     // the object has no "result" or "error" at all, nor has any shorter cut
};

struct RepairedCut {
  CutVerdict verdict = CutVerdict::notClosable;
  std::optional<QByteArray> reply;
};

// The cut closed into a reply with a useful "result" or "error" for `expectedID`.
RepairedCut closeCut(const QByteArray& closed, std::int64_t expectedID) {
  std::optional<json::Value> object = parseReplyJSON(closed);
  if (!object || !object->is_object()) return {};
  // An id that survived the cut is kept, so the reply is matched by what the printer sent.
  const auto id = object->find("id");
  const bool keepsID = id != object->end() && id->is_number();
  if (keepsID && replyNumberID(*id) != expectedID) return {CutVerdict::foreign, std::nullopt};
  const auto result = object->find("result");
  const auto value = result != object->end() ? result : object->find("error");
  // A shorter cut holds only members this one holds.
  if (value == object->end()) return {CutVerdict::hopeless, std::nullopt};
  if (!isUseful(*value)) return {};
  if (!keepsID) (*object)["id"] = expectedID;
  return {CutVerdict::repaired, QByteArray::fromStdString(object->dump())};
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
  const std::optional<json::Value> value = parseReplyJSON(body);
  if (!value || !value->is_object()) return std::nullopt;
  const auto id = value->find("id");
  if (id == value->end()) return std::nullopt;
  return replyNumberID(*id);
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
  const std::string text = strictUtf8Text(body.left(160)).value_or(QString()).toStdString();
  return "partialFrame serial=" + std::to_string(u32(buffer, s + 10)) +
         " package=" + std::to_string(u16(buffer, s + 16)) + "/" +
         std::to_string(u16(buffer, s + 14)) + " declaredBody=" + std::to_string(length) +
         " availableBody=" + std::to_string(body.size()) + " " + bufferBytes +
         " bodyPrefix=" + text;
}

std::optional<QByteArray> repairPartialResponse(const QByteArray& buffer, std::int64_t expectedID) {
  const qsizetype s = buffer.indexOf(kMarker);
  if (s < 0 || buffer.size() - s <= kBLEFrameHeader) return std::nullopt;
  // Everything after the header counts, whatever length the header declares.
  const QByteArray body = buffer.mid(s + kBLEFrameHeader);
  if (!strictUtf8Text(body) || !body.startsWith('{')) return std::nullopt;
  const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
  const auto last = text.find_last_of(",}]");
  if (last == std::string_view::npos) return std::nullopt;
  const ClosableCuts closable(text, static_cast<qsizetype>(last) + 1);
  for (const ClosableCuts::Cut& cut : closable.cuts()) {
    RepairedCut repaired = closeCut(closable.closed(text, cut), expectedID);
    switch (repaired.verdict) {
      case CutVerdict::repaired:
        return repaired.reply;
      // Shorter cuts may lose the id that came after the result: a reply that showed another
      // command's id stays that command's.
      case CutVerdict::foreign:
      case CutVerdict::hopeless:
        return std::nullopt;
      case CutVerdict::notClosable:
        break;
    }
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
