#include "platform/json_parser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace glimra::json {
namespace {

class Parser {
 public:
  Parser(std::string_view text, int maxDepth, const std::function<void(std::size_t)>& consumed)
      : text_(text), maxDepth_(maxDepth), consumed_(consumed) {}

  Value parseDocument() {
    skipSpace();
    Value value = parseValue(0);
    skipSpace();
    if (pos_ != text_.size()) fail("unexpected text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw DecodeError({}, "not valid JSON (" + what + " at byte " + std::to_string(pos_) + ")");
  }

  void skipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++pos_;
    }
  }

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  Value parseValue(int depth) {
    if (pos_ >= text_.size()) fail("unexpected end");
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
    if (text_.substr(pos_, word.size()) != word) fail("invalid literal");
    pos_ += word.size();
    return Value(value);
  }

  Value parseObject(int depth) {
    if (depth > maxDepth_) fail("nested too deeply");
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
      std::string key = parseString().get<std::string>();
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
    if (depth > maxDepth_) fail("nested too deeply");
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
  // non-ASCII; eight bytes at a time, since documents are mostly long base64 strings.
  std::size_t nextSpecial(std::size_t i) const {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    while (i + 8 <= text_.size()) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + i, 8);
      const std::uint64_t special = hasZero(word ^ (ones * '"')) | hasZero(word ^ (ones * '\\')) |
                                    ((word - ones * 0x20) & ~word & highs) | (word & highs);
      if (special != 0) break;
      i += 8;
    }
    while (i < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++i;
    }
    return i;
  }

  Value parseString() {
    const std::size_t start = pos_;  // at the opening quote
    std::size_t i = nextSpecial(pos_ + 1);
    bool plain = true;
    for (;; ++i) {
      if (i >= text_.size()) fail("unterminated string");
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c == '"') break;
      if (c == '\\') {
        plain = false;
        ++i;  // the escaped character cannot end the string
        continue;
      }
      if (c < 0x20 || c >= 0x80) plain = false;
    }
    pos_ = i + 1;
    if (plain) {
      Value value(std::string(text_.substr(start + 1, i - start - 1)));
      if (consumed_ && pos_ - start >= kLongString) consumed_(pos_);
      return value;
    }
    return delegate(text_.substr(start, pos_ - start));
  }

  Value parseNumber() {
    const std::size_t start = pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
        break;
      ++pos_;
    }
    if (pos_ == start) fail("unexpected character");
    const std::string_view token = text_.substr(start, pos_ - start);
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

  // Strings at least this long (an embedded image) are worth telling `consumed_` of.
  static constexpr std::size_t kLongString = std::size_t{64} << 10;

  std::string_view text_;
  std::size_t pos_ = 0;
  int maxDepth_;
  const std::function<void(std::size_t)>& consumed_;
};

}  // namespace

Value parseFast(std::string_view text, int maxDepth,
                const std::function<void(std::size_t)>& consumed) {
  return Parser(text, maxDepth, consumed).parseDocument();
}

}  // namespace glimra::json
