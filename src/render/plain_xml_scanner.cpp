#include "render/plain_xml_scanner.h"

#include <algorithm>

namespace glimra::PlainXml {
namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// Deeper documents are left to the general reader rather than given an unbounded stack.
constexpr std::size_t kMaxDepth = 256;

bool isPlainByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte < 0x80 && c != '&') || c == '\n';
}

bool isNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameByte(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

class Scanner {
 public:
  Scanner(std::string_view text, const StartTagVisitor& visit) : text_(text), visit_(visit) {}

  bool scan() {
    if (!std::all_of(text_.begin(), text_.end(), isPlainByte)) return false;
    if (text_.starts_with(kDeclaration)) pos_ = kDeclaration.size();
    skipSpace();
    if (!rootElement()) return false;
    skipSpace();
    return pos_ == text_.size();
  }

 private:
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  bool take(char c) {
    if (!at(c)) return false;
    ++pos_;
    return true;
  }

  // Whether there was any.
  bool skipSpace() {
    const std::size_t start = pos_;
    while (at(' ') || at('\n')) ++pos_;
    return pos_ > start;
  }

  std::string_view name() {
    const std::size_t start = pos_;
    if (pos_ >= text_.size() || !isNameStart(text_[pos_])) return {};
    while (pos_ < text_.size() && isNameByte(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // The root element and everything in it; tags are taken one after another with the names
  // of the open elements on a stack.
  bool rootElement() {
    std::vector<std::string_view> open;
    for (;;) {
      if (!take('<')) return false;
      if (take('/')) {
        if (open.empty() || name() != open.back()) return false;
        skipSpace();
        if (!take('>')) return false;
        open.pop_back();
      } else {
        const std::string_view element = name();
        bool empty = false;
        if (element.empty() || !startTagRest(empty)) return false;
        visit_(element, attributes_);
        if (!empty) open.push_back(element);
        if (open.size() > kMaxDepth) return false;
      }
      if (open.empty()) return true;
      skipSpace();
    }
  }

  // The attributes and the end of a start tag; `empty` tells whether it closed itself.
  bool startTagRest(bool& empty) {
    attributes_.clear();
    for (;;) {
      const bool spaced = skipSpace();
      if (take('>')) return true;
      if (take('/')) {
        empty = true;
        return take('>');
      }
      if (!spaced) return false;
      const std::string_view attribute = name();
      if (attribute.empty()) return false;
      skipSpace();
      if (!take('=')) return false;
      skipSpace();
      if (!at('"') && !at('\'')) return false;
      const char quote = text_[pos_++];
      const std::size_t end = text_.find(quote, pos_);
      if (end == std::string_view::npos) return false;
      const std::string_view value = text_.substr(pos_, end - pos_);
      // A general reader turns line breaks in values into spaces; left to it.
      if (value.find_first_of("<\n") != std::string_view::npos) return false;
      const bool repeated = std::any_of(attributes_.begin(), attributes_.end(),
                                        [&](const Attribute& a) { return a.name == attribute; });
      if (repeated) return false;
      attributes_.push_back({attribute, value});
      pos_ = end + 1;
    }
  }

  std::string_view text_;
  const StartTagVisitor& visit_;
  std::size_t pos_ = 0;
  std::vector<Attribute> attributes_;
};

}  // namespace

bool scan(std::string_view text, const StartTagVisitor& visit) {
  return Scanner(text, visit).scan();
}

}  // namespace glimra::PlainXml
