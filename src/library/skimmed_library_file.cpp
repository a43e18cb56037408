#include "library/skimmed_library_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/file_fingerprint.h"
#include "platform/file_io.h"

// Inline, so the hash of a text is worked out as fast as the processor allows.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace glimra {
namespace {

// Image bytes are most of a library file; shorter image texts stay in the JSON.
constexpr std::size_t kLongestInlineImageText = 4096;
// The stand-in decodes to this tag followed by the cut-out text's number.
constexpr std::string_view kStandInTag{"\0glimblob", 9};
constexpr qint64 kPieceBytes = qint64{4} << 20;
// The longer of the two keys whose texts are cut out.
constexpr std::size_t kLongestKey = std::string_view("thumbnailData").size();

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Finds the image texts to cut out, fed the file a piece at a time. It walks the text string
// by string, so a key is only ever taken for one where it is one; malformed text yields no
// span and fails in the parser, as it would have.
class SpanFinder {
 public:
  std::vector<SkimmedLibraryFile::Span> spans;

  void feed(std::string_view piece, qint64 offset) {
    std::size_t at = 0;
    while (at < piece.size()) {
      switch (state_) {
        case State::outside: {
          const void* quote = std::memchr(piece.data() + at, '"', piece.size() - at);
          if (quote == nullptr) return;
          at = static_cast<std::size_t>(static_cast<const char*>(quote) - piece.data()) + 1;
          startString(State::inKey, offset + static_cast<qint64>(at));
          break;
        }
        case State::inKey:
        case State::inValue:
          at = readString(piece, at, offset);
          break;
        case State::afterKey:
          if (isSpace(piece[at])) {
            ++at;
          } else if (piece[at] == ':') {
            state_ = State::afterColon;
            ++at;
          } else {
            state_ = State::outside;
          }
          break;
        case State::afterColon:
          if (isSpace(piece[at])) {
            ++at;
          } else if (piece[at] == '"') {
            ++at;
            startString(State::inValue, offset + static_cast<qint64>(at));
          } else {
            state_ = State::outside;
          }
          break;
      }
    }
  }

 private:
  enum class State { outside, inKey, afterKey, afterColon, inValue };

  void startString(State state, qint64 start) {
    state_ = state;
    start_ = start;
    key_.clear();
    XXH3_64bits_reset(&checksum_);
    escaped_ = false;
    hasEscape_ = false;
  }

  void noteBytes(std::string_view bytes) {
    if (state_ == State::inValue) XXH3_64bits_update(&checksum_, bytes.data(), bytes.size());
    if (state_ != State::inKey || key_.size() > kLongestKey) return;
    key_.append(bytes.substr(0, kLongestKey + 1 - key_.size()));
  }

  // Reads the string under way from `at`; gives where reading goes on.
  std::size_t readString(std::string_view piece, std::size_t at, qint64 offset) {
    while (at < piece.size()) {
      if (escaped_) {
        noteBytes(piece.substr(at, 1));
        escaped_ = false;
        ++at;
        continue;
      }
      const std::string_view rest = piece.substr(at);
      const void* found = std::memchr(rest.data(), '"', rest.size());
      const std::size_t quote =
          found == nullptr
              ? rest.size()
              : static_cast<std::size_t>(static_cast<const char*>(found) - rest.data());
      const void* backslash = std::memchr(rest.data(), '\\', quote);
      if (backslash != nullptr) {
        const auto escape =
            static_cast<std::size_t>(static_cast<const char*>(backslash) - rest.data());
        noteBytes(rest.substr(0, escape + 1));
        escaped_ = true;
        hasEscape_ = true;
        at += escape + 1;
        continue;
      }
      noteBytes(rest.substr(0, quote));
      if (found == nullptr) return piece.size();
      endString(offset + static_cast<qint64>(at + quote));
      return at + quote + 1;
    }
    return at;
  }

  void endString(qint64 end) {
    if (state_ == State::inKey) {
      state_ = key_ == "imageData" || key_ == "thumbnailData" ? State::afterKey : State::outside;
      return;
    }
    state_ = State::outside;
    const qint64 length = end - start_;
    // A text with escapes stays in the JSON for the parser to read.
    if (length > static_cast<qint64>(kLongestInlineImageText) && !hasEscape_) {
      spans.push_back({start_, length, XXH3_64bits_digest(&checksum_)});
    }
  }

  State state_ = State::outside;
  qint64 start_ = 0;
  // The start of the key being read, up to one byte longer than the longest wanted.
  std::string key_;
  // The hash of the value string read so far.
  XXH3_state_t checksum_{};
  // The last byte read in the string was a backslash that escapes the next.
  bool escaped_ = false;
  bool hasEscape_ = false;
};

// Appends `length` bytes of the file from `offset`; throws FileChanged, naming the file at
// `path`, when they are not there.
void appendFromFile(QFile& file, const QString& path, qint64 offset, qint64 length,
                    std::string& to) {
  for (qint64 done = 0; done < length;) {
    const qint64 piece = std::min(kPieceBytes, length - done);
    const auto bytes = readAt(file, offset + done, piece);
    if (!bytes) {
      throw FileChanged::whileRead(path);
    }
    to.append(bytes->constData(), static_cast<std::size_t>(bytes->size()));
    done += piece;
  }
}

}  // namespace

SkimmedLibraryFile SkimmedLibraryFile::read(QFile& file, const QString& path, qint64 size) {
  SpanFinder finder;
  // Worked out as a save works out the digest of what it writes, so the two compare.
  FileFingerprint::Digest whole;
  std::string piece;
  for (qint64 offset = 0; offset < size; offset += kPieceBytes) {
    piece.clear();
    appendFromFile(file, path, offset, std::min(kPieceBytes, size - offset), piece);
    finder.feed(piece, offset);
    whole.add(piece.data(), piece.size());
  }
  SkimmedLibraryFile result;
  result.digest = whole.value();
  result.texts = std::move(finder.spans);
  qint64 copied = 0;
  for (std::size_t number = 0; number < result.texts.size(); ++number) {
    const Span& text = result.texts[number];
    appendFromFile(file, path, copied, text.offset - copied, result.json);
    result.json.append(standIn(number));
    copied = text.offset + text.length;
  }
  appendFromFile(file, path, copied, size - copied, result.json);
  return result;
}

bool SkimmedLibraryFile::Span::holds(std::string_view text) const {
  return checksum && static_cast<qint64>(text.size()) == length &&
         XXH3_64bits(text.data(), text.size()) == *checksum;
}

std::string SkimmedLibraryFile::standIn(std::size_t number) {
  QByteArray bytes(kStandInTag.data(), static_cast<qsizetype>(kStandInTag.size()));
  const auto value = static_cast<std::uint64_t>(number);
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  return bytes.toBase64().toStdString();
}

std::optional<std::size_t> SkimmedLibraryFile::standInNumber(const QByteArray& bytes) {
  if (static_cast<std::size_t>(bytes.size()) != kStandInTag.size() + 8) return {};
  if (std::string_view(bytes.constData(), kStandInTag.size()) != kStandInTag) return {};
  std::uint64_t number = 0;
  std::memcpy(&number, bytes.constData() + kStandInTag.size(), sizeof number);
  return static_cast<std::size_t>(number);
}

}  // namespace glimra
