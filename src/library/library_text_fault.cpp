#include "library/library_text_fault.h"

#include <optional>
#include <string>

#include "platform/json.h"

namespace glimra {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Follows a parse of the text only to learn whether its first value ended whole, and where
// the parser first stopped.
class ValueEnd : public nlohmann::json_sax<json::Value> {
 public:
  bool whole = false;
  // Where the first error lies: past the end of the text when the text ended too soon.
  std::optional<std::size_t> errorAt;

  bool null() override { return ended(); }
  bool boolean(bool) override { return ended(); }
  bool number_integer(number_integer_t) override { return ended(); }
  bool number_unsigned(number_unsigned_t) override { return ended(); }
  bool number_float(number_float_t, const string_t&) override { return ended(); }
  bool string(string_t&) override { return ended(); }
  bool binary(binary_t&) override { return ended(); }
  bool start_object(std::size_t) override { return opened(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return closed(); }
  bool start_array(std::size_t) override { return opened(); }
  bool end_array() override { return closed(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    errorAt = position;
    return false;
  }

 private:
  bool opened() {
    ++depth_;
    return true;
  }
  bool closed() {
    --depth_;
    return ended();
  }
  bool ended() {
    whole = whole || depth_ == 0;
    return true;
  }
  int depth_ = 0;
};

// Where the object that starts at `at` ends, just past its closing brace, in text that holds
// it whole.
std::size_t endOfObject(std::string_view text, std::size_t at) {
  std::size_t depth = 0;
  bool inString = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return at + 1;
    }
  }
  return text.size();
}

// Whether `rest`, the text after a whole object, goes on with more of the object's members:
// a comma, or a key and its colon (its opening quote perhaps lost). The object's brace then
// closed early where the file is damaged, and the rest of the library follows it.
bool continuesTheObject(std::string_view rest) {
  std::size_t at = 0;
  while (at < rest.size() && isSpace(rest[at])) ++at;
  if (at == rest.size()) return false;
  if (rest[at] == ',') return true;
  if (rest[at] == '"') ++at;
  for (; at < rest.size() && rest[at] != '"'; ++at) {
    if (std::string_view("{}[],:").find(rest[at]) != std::string_view::npos) return false;
    if (rest[at] == '\\') ++at;
  }
  if (at >= rest.size()) return false;
  ++at;
  while (at < rest.size() && isSpace(rest[at])) ++at;
  return at < rest.size() && rest[at] == ':';
}

}  // namespace

LibraryTextFault LibraryTextFault::of(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isSpace(text[start])) ++start;
  // An object that opens with anything but a key (or its end) is no JSON at all.
  std::size_t first = start + 1;
  while (first < text.size() && isSpace(text[first])) ++first;
  if (start == text.size() || text[start] != '{' ||
      (first < text.size() && text[first] != '"' && text[first] != '}')) {
    return {Kind::notAnObject};
  }
  ValueEnd parse;
  json::Value::sax_parse(text, &parse);
  if (!parse.whole) {
    return {parse.errorAt && *parse.errorAt >= text.size() ? Kind::cutShort : Kind::garbled};
  }
  const std::size_t end = endOfObject(text, start);
  // Reading only the object would then lose the rest of the library. Anything else after a
  // whole object (a stray quote, random bytes, another object) is no part of it.
  return {continuesTheObject(text.substr(end)) ? Kind::garbled : Kind::strayBytes, end};
}

}  // namespace glimra
