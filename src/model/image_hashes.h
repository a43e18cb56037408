#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <unordered_map>

#include "platform/file_stamp.h"

namespace glimra {

// The SHA-256 of image files, kept with each file's stamp so that saving a layout again does
// not hash images that have not changed since the last save: a layout of photos spent most
// of its save hashing them.
//
// Not for use on two threads at once.
class ImageHashes {
 public:
  // The hash of `bytes`, read from the file at `path` whose stamp was `stamp` before they
  // were read: the one kept for that file when the stamp still matches, else worked out now
  // and kept.
  std::string of(const QString& path, const FileStamp& stamp, const QByteArray& bytes);

 private:
  struct Kept {
    FileStamp stamp;
    std::string hash;
  };
  std::unordered_map<QString, Kept> kept_;
};

}  // namespace glimra
