/*
 * Walks JSON text as a state machine that keeps its whole position in members, so a piece may end
 * anywhere, even inside an escape or a number. feed() hands characters to step(), which picks the
 * next state, while valueEnded() returns to the enclosing container after each value. A matching
 * top-level key sets nextValueIsPreview_; the next value takes that flag up, and its characters
 * then go to the base64 decoder. finish() has to follow the last piece, because only there is a
 * text that stops too early noticed.
 */
#include "thumbnailer/embedded_preview_scanner.h"

#include <array>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glimra {
namespace {

constexpr std::string_view kPreviewKey = "previewPNGData";
constexpr const char* kNotJson = "the file is not valid JSON";
// Far deeper than any file the application writes; keeps a hostile file from growing the
// container stack without end.
constexpr std::size_t kMaxDepth = 1000;

// The characters that end a run of plain string content.
constexpr std::array<unsigned char, 256> stringStops() {
  std::array<unsigned char, 256> stops{};
  for (int c = 0; c < 0x20; ++c) stops[c] = 1;
  stops['"'] = 1;
  stops['\\'] = 1;
  return stops;
}

constexpr auto kStringStop = stringStops();

bool isSpace(unsigned char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character a one-letter escape stands for, or 0 when it is not one.
unsigned char escaped(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '/':
      return '/';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

// Skips plain string content: the bulk of a layout is base64 image data, so this runs over
// nearly every byte of a large file, sixteen at a time where the processor allows.
const unsigned char* skipPlain(const unsigned char* p, const unsigned char* end) {
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lastControl = _mm_set1_epi8(0x1f);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is a control character when the unsigned maximum with 0x1f leaves 0x1f.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lastControl), lastControl);
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control);
    // Bit i of the mask belongs to byte i, so the count of trailing zeros is the offset of the
    // first stop: a quote at byte 5 gives p + 5.
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && !kStringStop[*p]) ++p;
  return p;
}

}  // namespace

EmbeddedPreviewScanner::EmbeddedPreviewScanner(std::size_t maxPreviewBytes)
    : maxPreviewBytes_(maxPreviewBytes), decoder_(maxPreviewBytes) {}

bool EmbeddedPreviewScanner::feed(std::string_view piece) {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = p + piece.size();
  while (p < end && state_ != State::failed) {
    // Only strings nobody reads may be skipped in bulk; key and preview strings need each
    // character in step(). The skip stops on a quote, backslash or control character, which step()
    // then handles.
    if (state_ == State::string && role_ == StringRole::other) {
      p = skipPlain(p, end);
      if (p == end) break;
    }
    // A character that ends a number is not used up, so p stays and the new state sees it next. A
    // failure ends the loop through state_.
    if (step(*p)) ++p;
  }
  return state_ != State::failed;
}

bool EmbeddedPreviewScanner::finish() {
  if (state_ == State::failed) return false;
  // The done state is reached only when the outermost object closes, so an empty file fails here
  // as well.
  if (state_ != State::done) return fail("the file is cut short");
  if (!found_) return fail("the file has no \"previewPNGData\"");
  return true;
}

bool EmbeddedPreviewScanner::step(unsigned char c) {
  switch (state_) {
    case State::objectStart:
      if (isSpace(c)) return true;
      if (c != '{') return fail("the file is not a JSON object");
      startValue(c);
      return true;
    case State::value:
      if (!isSpace(c)) startValue(c);
      return true;
    case State::valueOrArrayEnd:
      if (isSpace(c)) return true;
      if (c == ']') {
        endContainer(false);
      } else {
        startValue(c);
      }
      return true;
    case State::key:
    case State::keyOrObjectEnd:
      if (isSpace(c)) return true;
      if (c == '}' && state_ == State::keyOrObjectEnd) {
        endContainer(true);
      } else if (c == '"') {
        state_ = State::string;
        stringIsKey_ = true;
        // One open container means the key sits directly in the outer object. The same name deeper
        // down gets the role "other" and can never select the preview.
        const bool topLevel = containers_.size() == 1;
        role_ = topLevel ? StringRole::key : StringRole::other;
        keyMatches_ = topLevel;
        keyLength_ = 0;
      } else {
        fail(kNotJson);
      }
      return true;
    case State::colon:
      if (isSpace(c)) return true;
      if (c == ':') {
        state_ = State::value;
      } else {
        fail(kNotJson);
      }
      return true;
    case State::afterValue:
      if (isSpace(c)) return true;
      if (c == ',') {
        // After a comma an object needs a key and an array a value. Neither state accepts a
        // closing bracket, so {"a":1,} and [1,] both fail.
        state_ = containers_.back() ? State::key : State::value;
      } else if (c == '}' || c == ']') {
        endContainer(c == '}');
      } else {
        fail(kNotJson);
      }
      return true;
    case State::string:
      if (c == '"') {
        endString();
      } else if (c == '\\') {
        state_ = State::escape;
      } else if (c < 0x20) {
        fail(kNotJson);
      } else {
        stringCharacter(c);
      }
      return true;
    case State::escape:
      if (c == 'u') {
        state_ = State::unicodeEscape;
        unicode_ = 0;
        unicodeDigits_ = 0;
      } else if (const unsigned char meant = escaped(c)) {
        state_ = State::string;
        // The decoded character is passed on, so "\/" inside base64 counts as a plain "/".
        stringCharacter(meant);
      } else {
        fail(kNotJson);
      }
      return true;
    case State::unicodeEscape: {
      const int digit = hexValue(c);
      if (digit < 0) return fail(kNotJson);
      unicode_ = unicode_ << 4 | static_cast<unsigned>(digit);
      if (++unicodeDigits_ < 4) return true;
      state_ = State::string;
      // Only plain ASCII can belong to the key or to base64; anything else spoils both,
      // which a character outside their alphabets does.
      stringCharacter(unicode_ < 0x80 ? static_cast<unsigned char>(unicode_) : 0x80);
      return true;
    }
    case State::numberMinus:
      if (c == '0') {
        state_ = State::numberZero;
      } else if (isDigit(c)) {
        state_ = State::numberInteger;
      } else {
        fail(kNotJson);
      }
      return true;
    case State::numberZero:
    case State::numberInteger:
      // A leading zero takes no further digits. In "01" the 1 falls through to valueEnded(), is
      // looked at again after the value, and fails there because it is neither a comma nor a
      // closing bracket.
      if (isDigit(c) && state_ == State::numberInteger) return true;
      if (c == '.') {
        state_ = State::numberFractionStart;
        return true;
      }
      [[fallthrough]];
    case State::numberFraction:
      if (isDigit(c) && state_ == State::numberFraction) return true;
      if (c == 'e' || c == 'E') {
        state_ = State::numberExponentStart;
        return true;
      }
      // A number has no closing character of its own, so the one that ends it, such as "," or "}",
      // is left for the next state.
      valueEnded();
      return false;
    case State::numberFractionStart:
      if (!isDigit(c)) return fail(kNotJson);
      state_ = State::numberFraction;
      return true;
    case State::numberExponentStart:
      if (c == '+' || c == '-') {
        state_ = State::numberExponentSign;
        return true;
      }
      [[fallthrough]];
    case State::numberExponentSign:
      if (!isDigit(c)) return fail(kNotJson);
      state_ = State::numberExponent;
      return true;
    case State::numberExponent:
      if (isDigit(c)) return true;
      valueEnded();
      return false;
    case State::literal:
      if (c != static_cast<unsigned char>(literal_[literalMatched_])) return fail(kNotJson);
      // The literal ends with its last letter, without looking ahead; in "truex" the x then fails
      // as a character after a value.
      if (++literalMatched_ == literal_.size()) valueEnded();
      return true;
    case State::done:
      if (isSpace(c)) return true;
      return fail("the file goes on after its JSON object");
    case State::failed:
      return true;
  }
  return true;
}

void EmbeddedPreviewScanner::startValue(unsigned char c) {
  // Read and cleared in one go, so the flag applies to the value right after the key and not to
  // values nested or listed later.
  const bool preview = std::exchange(nextValueIsPreview_, false);
  if (preview && c != '"') {
    fail("\"previewPNGData\" is not a string");
    return;
  }
  switch (c) {
    case '{':
    case '[':
      if (containers_.size() >= kMaxDepth) {
        fail("the file is nested too deeply");
        return;
      }
      // Pushed before the state changes: step() and endContainer() read the innermost kind from
      // the back of this stack.
      containers_.push_back(c == '{');
      state_ = c == '{' ? State::keyOrObjectEnd : State::valueOrArrayEnd;
      return;
    case '"':
      state_ = State::string;
      role_ = preview ? StringRole::preview : StringRole::other;
      // A fresh decoder for each matching key, so when the key is repeated the last value replaces
      // the earlier one.
      if (preview) decoder_ = Base64StreamDecoder(maxPreviewBytes_);
      return;
    case '-':
      state_ = State::numberMinus;
      return;
    case '0':
      state_ = State::numberZero;
      return;
    case 't':
    case 'f':
    case 'n':
      literal_ = c == 't' ? "true" : c == 'f' ? "false" : "null";
      // The first letter has already been matched by the switch, so comparison goes on at index 1.
      literalMatched_ = 1;
      state_ = State::literal;
      return;
    default:
      if (c >= '1' && c <= '9') {
        state_ = State::numberInteger;
      } else {
        fail(kNotJson);
      }
  }
}

void EmbeddedPreviewScanner::stringCharacter(unsigned char c) {
  if (role_ == StringRole::key) {
    // The length test comes first and guards the index into kPreviewKey. A longer key such as
    // "previewPNGDataX" fails on its 15th character, and a shorter one is caught by the length
    // comparison in endString().
    keyMatches_ = keyMatches_ && keyLength_ < kPreviewKey.size() &&
                  c == static_cast<unsigned char>(kPreviewKey[keyLength_]);
    ++keyLength_;
    return;
  }
  if (role_ != StringRole::preview) return;
  switch (decoder_.add(c)) {
    case Base64StreamDecoder::Status::ok:
      return;
    case Base64StreamDecoder::Status::invalid:
      fail("\"previewPNGData\" is not valid base64");
      return;
    case Base64StreamDecoder::Status::tooLarge:
      // Shifting by 20 turns bytes into MiB: a limit of 32 << 20 reads as 32.
      fail("the preview is larger than " + std::to_string(maxPreviewBytes_ >> 20) + " MiB");
      return;
  }
}

void EmbeddedPreviewScanner::endString() {
  // The role falls back to "other" before anything else, so the next string is skipped in bulk
  // unless it is given a role of its own.
  const StringRole role = std::exchange(role_, StringRole::other);
  if (std::exchange(stringIsKey_, false)) {
    nextValueIsPreview_ =
        role == StringRole::key && keyMatches_ && keyLength_ == kPreviewKey.size();
    state_ = State::colon;
    return;
  }
  if (role == StringRole::preview) {
    // add() cannot object to a text that ends inside a group of four; "QUJ" is refused only here.
    if (decoder_.finish() != Base64StreamDecoder::Status::ok) {
      fail("\"previewPNGData\" is not valid base64");
      return;
    }
    preview_ = decoder_.bytes();
    found_ = true;
  }
  valueEnded();
}

void EmbeddedPreviewScanner::endContainer(bool object) {
  // The closing bracket has to match the innermost open one, so "[1}" fails. The stack is not
  // empty here, as the states that lead to this call exist only inside a container.
  if (containers_.back() != object) {
    fail(kNotJson);
    return;
  }
  containers_.pop_back();
  valueEnded();
}

void EmbeddedPreviewScanner::valueEnded() {
  // An empty stack means the outer object has just closed; from then on step() accepts nothing but
  // white space.
  state_ = containers_.empty() ? State::done : State::afterValue;
}

bool EmbeddedPreviewScanner::fail(std::string why) {
  // The first reason is kept, and the false result lets callers fail and return in one statement.
  if (state_ != State::failed) error_ = std::move(why);
  state_ = State::failed;
  return false;
}

}  // namespace glimra
