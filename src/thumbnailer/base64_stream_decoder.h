#pragma once

#include <QByteArray>
#include <cstddef>

namespace glimra {

// Decodes standard base64 as it arrives, a character at a time, so a preview can be taken
// out of a file while the file streams past. Strict: only the standard alphabet, padding
// only at the end and a length that is a multiple of four; anything else fails rather than
// giving silently shortened bytes. Output beyond `maxBytes` fails too.
class Base64StreamDecoder {
 public:
  explicit Base64StreamDecoder(std::size_t maxBytes);

  enum class Status { ok, invalid, tooLarge };

  // Takes the next character of the text; after a failure every call repeats it.
  Status add(unsigned char character);
  // Whether the text so far is complete: whole groups of four.
  Status finish() const;

  const QByteArray& bytes() const { return bytes_; }

 private:
  std::size_t maxBytes_;
  QByteArray bytes_;
  unsigned bits_ = 0;
  int pending_ = 0;  // characters of the current group of four
  int padding_ = 0;  // "=" seen; nothing but "=" may follow
  Status status_ = Status::ok;
};

}  // namespace glimra
