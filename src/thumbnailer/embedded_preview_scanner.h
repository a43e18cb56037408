#pragma once

#include <QByteArray>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "thumbnailer/base64_stream_decoder.h"

namespace glimra {

// Finds the preview a saved layout, template or sticker package carries in its top-level
// "previewPNGData" key while the file streams past, piece by piece. Layouts embed every
// sticker image, so a file can be hundreds of megabytes: this never holds more of it than
// the piece it is given and the preview itself. The whole file is still checked to be one
// JSON object, so a truncated or damaged file gives no thumbnail, as it would not open.
// Every other key is skipped, whatever it holds. The first bad "previewPNGData" value ends
// the scan.
class EmbeddedPreviewScanner {
 public:
  explicit EmbeddedPreviewScanner(std::size_t maxPreviewBytes);

  // Takes the next piece of the file; false once the file cannot give a preview.
  bool feed(std::string_view piece);
  // Says the file has ended; true when it gave a preview.
  bool finish();

  // The decoded preview bytes, once `finish` said so.
  const QByteArray& preview() const { return preview_; }
  // Why there is no preview, once `feed` or `finish` said so.
  const std::string& error() const { return error_; }

 private:
  enum class State {
    objectStart,      // the very first value, which must be an object
    value,            // any value
    valueOrArrayEnd,  // just after "["
    key,              // just after ","
    keyOrObjectEnd,   // just after "{"
    colon,
    afterValue,
    string,
    escape,
    unicodeEscape,
    numberMinus,
    numberZero,
    numberInteger,
    numberFractionStart,
    numberFraction,
    numberExponentStart,
    numberExponentSign,
    numberExponent,
    literal,
    done,
    failed,
  };
  enum class StringRole { other, key, preview };

  // Takes one character; false when it was not used up (it ends a number and is looked at
  // again) or the scan failed.
  bool step(unsigned char character);
  void startValue(unsigned char character);
  void stringCharacter(unsigned char character);
  void endString();
  void endContainer(bool object);
  void valueEnded();
  bool fail(std::string why);

  std::size_t maxPreviewBytes_;
  State state_ = State::objectStart;
  std::vector<bool> containers_;  // true for an object, innermost last
  StringRole role_ = StringRole::other;
  bool stringIsKey_ = false;
  bool keyMatches_ = false;
  std::size_t keyLength_ = 0;
  bool nextValueIsPreview_ = false;
  bool found_ = false;
  unsigned unicode_ = 0;
  int unicodeDigits_ = 0;
  std::string_view literal_;
  std::size_t literalMatched_ = 0;
  Base64StreamDecoder decoder_;
  QByteArray preview_;
  std::string error_;
};

}  // namespace glimra
