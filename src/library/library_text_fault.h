#pragma once

#include <cstddef>
#include <string_view>

namespace glimra {

// Why the JSON text of a library file does not parse as a whole: it holds no JSON object,
// breaks off before its object ends, is broken inside it, or holds the object whole with only
// stray bytes after it (appended by another program), which is then the library with
// something stuck to its end. Only the text of a file that failed to parse is looked at, so
// reading a sound file costs nothing more.
struct LibraryTextFault {
  enum class Kind {
    notAnObject,  // the text does not start as a JSON object: no library at all
    cutShort,     // the object never closes: the file ends part way through it
    garbled,      // the text is broken inside the object, or more of its members follow it
    strayBytes,   // the object is whole and what follows does not go on with its members
  };

  Kind kind = Kind::notAnObject;
  // Where the object ends (just past its closing brace), for strayBytes.
  std::size_t end = 0;

  static LibraryTextFault of(std::string_view text);
};

}  // namespace glimra
