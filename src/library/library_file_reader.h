#pragma once

#include <QString>
#include <cstddef>

#include "model/glim_package.h"

namespace glimra {

// Reads a library package file so that one damaged sticker costs only that sticker: a
// sticker entry that does not decode is left out (and counted), a group whose name or list
// does not decode is left out whole. Throws FileError when the file cannot be read and
// json::DecodeError when it is not a library package at all.
// Library files are read whatever the size of their images (a thousand photos make a
// gigabyte); only the text around the images is parsed as JSON.
struct LibraryFileReader {
  static constexpr qint64 kMaxLibraryFileBytes = qint64{8} << 30;

  GlimLibraryPackage package;
  std::size_t skippedStickers = 0;

  static LibraryFileReader read(const QString& path);
};

}  // namespace glimra
