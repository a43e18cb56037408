#include "platform/json_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace glimra::json {
namespace {

class Parser {
 public:
  Parser(const char* text, std::size_t filled, const std::function<std::size_t()>* more,
         const ParseOptions& options)
      : text_(text), filled_(filled), more_(more), options_(options) {}

  Value parseDocument() {
    skipSpace();
    Value value = parseValue(0);
    skipSpace();
    if (has(pos_)) fail("unexpected text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw DecodeError({}, "not valid JSON (" + what + " at byte " + std::to_string(pos_) + ")");
  }

  // Whether byte `i` is there, reading on until it is or the text ends.
  bool has(std::size_t i) {
    while (i >= filled_) {
      if (more_ == nullptr) return false;
      const std::size_t filled = (*more_)();
      if (filled <= filled_) return false;
      filled_ = filled;
    }
    return true;
  }

  // Whether the text outside the long strings runs past its cap at byte `at`.
  bool pastStructure(std::size_t at) const { return at - longBytes_ > options_.maxStructureBytes; }
  [[noreturn]] void failStructure() const {
    fail("more than " + std::to_string(options_.maxStructureBytes) +
         " bytes outside the embedded images");
  }

  void skipSpace() {
    while (has(pos_)) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      if (pastStructure(++pos_)) failStructure();
    }
  }

  char peek() { return has(pos_) ? text_[pos_] : '\0'; }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  Value parseValue(int depth) {
    if (pastStructure(pos_)) failStructure();
    if (!has(pos_)) fail("unexpected end");
    switch (text_[pos_]) {
      case '{':
        return parseObject(depth + 1);
      case '[':
        return parseArray(depth + 1);
      case '"':
        return parseString();
      case 't':
        return parseLiteral("true", true);
      case 'f':
        return parseLiteral("false", false);
      case 'n':
        return parseLiteral("null", nullptr);
      default:
        return parseNumber();
    }
  }

  template <class T>
  Value parseLiteral(std::string_view word, T value) {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (!has(pos_ + i) || text_[pos_ + i] != word[i]) fail("invalid literal");
    }
    pos_ += word.size();
    return Value(value);
  }

  Value parseObject(int depth) {
    if (depth > options_.maxDepth) fail("nested too deeply");
    ++pos_;
    Value object = Value::object();
    skipSpace();
    if (peek() == '}') {
      ++pos_;
      return object;
    }
    for (;;) {
      skipSpace();
      if (peek() != '"') fail("expected a key");
      std::string key = parseString(true).get<std::string>();
      skipSpace();
      expect(':');
      skipSpace();
      object[std::move(key)] = parseValue(depth);
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect('}');
      return object;
    }
  }

  Value parseArray(int depth) {
    if (depth > options_.maxDepth) fail("nested too deeply");
    ++pos_;
    Value array = Value::array();
    skipSpace();
    if (peek() == ']') {
      ++pos_;
      return array;
    }
    for (;;) {
      skipSpace();
      array.push_back(parseValue(depth));
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect(']');
      return array;
    }
  }

  // The first byte at or after `i` that is a quote, a backslash, a control character or
  // non-ASCII; eight bytes at a time, since documents are mostly long base64 strings. At the
  // end of the text, or at `stop`, when there is none before.
  std::size_t nextSpecial(std::size_t i, std::size_t stop) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    for (;;) {
      const std::size_t end = std::min(filled_, stop);
      while (i + 8 <= end) {
        std::uint64_t word;
        std::memcpy(&word, text_ + i, 8);
        const std::uint64_t special = hasZero(word ^ (ones * '"')) | hasZero(word ^ (ones * '\\')) |
                                      ((word - ones * 0x20) & ~word & highs) | (word & highs);
        if (special != 0) break;
        i += 8;
      }
      while (i < end) {
        const auto c = static_cast<unsigned char>(text_[i]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return i;
        ++i;
      }
      if (i >= stop || !has(i)) return i;
    }
  }

  // `at` plus `count`, or the largest position when that does not fit.
  static std::size_t past(std::size_t at, std::size_t count) {
    return count > std::numeric_limits<std::size_t>::max() - at
               ? std::numeric_limits<std::size_t>::max()
               : at + count;
  }

  // A key is no image, whatever its length.
  Value parseString(bool key = false) {
    const std::size_t start = pos_;  // at the opening quote
    // Past the longest string and its quotes the scan stops: the string is refused there. A
    // string that is not plain ASCII is no image, and counts against the text around them.
    const std::size_t longest = past(start, past(options_.maxStringBytes, 2));
    const std::size_t structureEnd = past(longBytes_, past(options_.maxStructureBytes, 1));
    std::size_t stop = longest;
    std::size_t i = nextSpecial(pos_ + 1, stop);
    bool plain = true;
    for (;;) {
      if (i >= stop) {
        if (!plain && structureEnd <= longest) failStructure();
        fail("a string longer than " + std::to_string(options_.maxStringBytes) + " bytes");
      }
      if (!has(i)) fail("unterminated string");
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c == '"') break;
      plain = false;
      stop = std::min(longest, structureEnd);
      // The escaped character cannot end the string.
      i = nextSpecial(c == '\\' ? i + 2 : i + 1, stop);
    }
    pos_ = i + 1;
    const std::string_view text(text_ + start + 1, i - start - 1);
    if (!plain || key || text.size() < kLongString) {
      if (pastStructure(pos_)) failStructure();
      if (!plain) return delegate(std::string_view(text_ + start, pos_ - start));
      return Value(std::string(text));
    }
    Value value = options_.longString ? options_.longString(text) : Value(std::string(text));
    longBytes_ += pos_ - start;
    if (options_.consumed) options_.consumed(pos_);
    return value;
  }

  Value parseNumber() {
    const std::size_t start = pos_;
    while (has(pos_)) {
      const char c = text_[pos_];
      if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
        break;
      if (pastStructure(++pos_)) failStructure();
    }
    if (pos_ == start) fail("unexpected character");
    const std::string_view token(text_ + start, pos_ - start);
    // Plain integers, the common case, without a detour.
    if (token.size() <= 18 && token.find_first_of(".eE+") == std::string_view::npos &&
        !(token.size() > 1 && token[0] == '0') &&
        !(token.size() > 2 && token.substr(0, 2) == "-0") && token != "-") {
      std::int64_t value = 0;
      const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
      if (error == std::errc{} && end == token.data() + token.size()) {
        return value >= 0 ? Value(static_cast<std::uint64_t>(value)) : Value(value);
      }
    }
    return delegate(token);
  }

  Value delegate(std::string_view token) const {
    try {
      return Value::parse(token.begin(), token.end());
    } catch (const Value::exception& error) {
      throw DecodeError({}, std::string("not valid JSON (") + error.what() + ")");
    }
  }

  const char* text_;
  std::size_t filled_;
  const std::function<std::size_t()>* more_;
  const ParseOptions& options_;
  std::size_t pos_ = 0;
  // The bytes of the long strings read so far, quotes included.
  std::size_t longBytes_ = 0;
};

}  // namespace

Value parseFast(std::string_view text, const ParseOptions& options) {
  return Parser(text.data(), text.size(), nullptr, options).parseDocument();
}

Value parseFast(const char* text, const std::function<std::size_t()>& more,
                const ParseOptions& options) {
  return Parser(text, 0, &more, options).parseDocument();
}

}  // namespace glimra::json
