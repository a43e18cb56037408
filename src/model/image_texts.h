#pragma once

#include <QString>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_stamp.h"

namespace glimra {

// The image files a layout embeds, as their base64 text and, once asked for, their SHA-256,
// kept with each file's stamp from one save to the next: saving a layout again neither reads,
// hashes nor encodes an image that has not changed since, which was most of the save of a
// layout of photos. Only the files of the last save are kept.
//
// Not for use on two threads at once.
class ImageTexts {
 public:
  struct Text {
    std::string base64;
    std::optional<std::string> hash;  // SHA-256, hexadecimal
  };

  // The file at `path` as it is embedded, with its hash when `withHash`: what is kept for it
  // when its stamp still matches, else read now and kept. Nothing when it cannot be read.
  // Asked for again before forgetUnused, it is what it was the first time. The text stays
  // where it is until the file is asked for after forgetUnused.
  const Text* of(const QString& path, bool withHash);
  // Lets go of the files not asked for since the last time: those no layout holds now.
  void forgetUnused();

  // An image file written from bytes whose base64 text is at hand, and its stamp as written.
  struct Written {
    QString path;
    FileStamp stamp;
    std::string base64;
  };
  // Keeps `files` in place of everything kept: the images of a layout just opened, written
  // from the texts its file held, so that its first save writes those texts again rather than
  // reading and encoding the files.
  void replaceWith(std::vector<Written> files);

 private:
  struct Kept {
    FileStamp stamp;
    Text text;
    bool used = true;
  };
  std::unordered_map<QString, Kept> kept_;
};

}  // namespace glimra
