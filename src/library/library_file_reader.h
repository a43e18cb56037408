#pragma once

#include <QString>
#include <cstddef>

#include "model/glim_package.h"

namespace glimra {

// Reads a library package file so that one damaged sticker costs only that sticker: a
// sticker entry that does not decode is left out (and counted), a group whose name or list
// does not decode is left out whole. Throws FileError when the file cannot be read and
// json::DecodeError when it is not a library package at all.
struct LibraryFileReader {
  GlimLibraryPackage package;
  std::size_t skippedStickers = 0;

  static LibraryFileReader read(const QString& path);
};

}  // namespace glimra
