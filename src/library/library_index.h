#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/library_file_reader.h"
#include "model/sticker_group.h"

namespace glimra {

// A library file read for the launch in two steps, so that the sidebar fills with the
// library's names, groups and cut lines long before its images are all in place.
//
// `read` gives the groups with every sticker pointing at the scratch copy its image will
// have in the sticker-packages folder; `writeImages` then decodes the images from the file,
// still open as it was read, and writes those copies, a range at a time, on any thread.
class LibraryIndex {
 public:
  // Throws what LibraryFileReader::read throws. `name` is the group name of a file whose
  // stickers are in no group.
  static LibraryIndex read(const QString& path, const std::optional<std::string>& name);

  std::vector<StickerGroup> groups;

  // The scratch copies still to write, in the library's order.
  std::size_t imageCount() const { return copies_.size(); }
  // Writes copies [from, to) on all cores. A copy whose text does not decode or that cannot
  // be written is logged and left out: its sticker shows no image.
  void writeImages(std::size_t from, std::size_t to) const;

 private:
  struct Copy {
    QString folder;
    QString stem;
    QString extension;
    std::size_t text;
  };
  std::vector<Copy> copies_;
  std::shared_ptr<const LibraryFileReader::DeferredImages> deferred_;
};

}  // namespace glimra
