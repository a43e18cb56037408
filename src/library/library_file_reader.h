#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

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

  // The image texts of a file read without its images, kept open so that each can be
  // decoded later, on any thread, from the file as it was read.
  class DeferredImages;

  GlimLibraryPackage package;
  std::size_t skippedStickers = 0;
  // Set by readWithoutImages: where the large images' texts are.
  std::shared_ptr<const DeferredImages> deferred;

  static LibraryFileReader read(const QString& path);
  // The same without decoding the large images: their fields hold a stand-in for the text
  // that `deferred` decodes. What is left is the library's index, read in a fraction of the
  // time.
  static LibraryFileReader readWithoutImages(const QString& path);
};

class LibraryFileReader::DeferredImages {
 public:
  // The image text a field stands for, or nothing when it holds bytes of its own.
  std::optional<std::size_t> textOf(const std::optional<QByteArray>& field) const;
  // The bytes of that text; nothing when it is not base64.
  std::optional<QByteArray> decode(std::size_t text) const;

 private:
  friend struct LibraryFileReader;
  struct Source;
  std::shared_ptr<const Source> source_;
};

}  // namespace glimra
