#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/library_file_reader.h"
#include "model/sticker_group.h"
#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"

namespace glimra {

// Image texts a library file holds, by the path of the image file whose bytes each text
// encodes (a launch's scratch copies, say).
struct KnownImageTexts {
  std::shared_ptr<const LibraryFileReader::DeferredImages> file;
  std::unordered_map<std::string, std::size_t> byImagePath;
};

// Writes library package files a sticker at a time, so that a save holds one sticker's
// image whatever the size of the library. The text of an image file that is as it was when
// its text was last written (or read) is copied from the file that holds it rather than read
// and encoded again: a change to a large library rewrites the file at the speed of a copy.
// The file is the one GlimLibraryPackage writes, byte for byte.
//
// Not for use on two threads at once.
class LibraryFileWriter {
 public:
  // Writes `groups` to `path` through a temporary file, so that the file there stays whole
  // when writing fails. Throws FileError. `place` and `durability` as for writeFileAtomically.
  void write(const std::vector<StickerGroup>& groups, const QString& path,
             const PlaceFile& place = {}, Durability durability = Durability::synced);

  // Texts of another file that hold these image files' bytes, for the next write to copy.
  void know(const KnownImageTexts& texts);

  // The file the last write left at its path, as written; nothing before the first.
  const std::optional<FileFingerprint>& lastWritten() const { return lastWritten_; }

 private:
  struct Known {
    std::shared_ptr<const LibraryFileReader::DeferredImages> file;
    std::size_t text = 0;
    // The image file when its text was written; nothing when the text came from elsewhere
    // and only its length vouches for it.
    std::optional<FileStamp> image;
    // The SHA-256 of the image file, when it was worked out as the text was written.
    std::optional<std::string> hash;
  };

  class Session;

  std::unordered_map<std::string, Known> known_;
  std::optional<FileFingerprint> lastWritten_;
};

}  // namespace glimra
