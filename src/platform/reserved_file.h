#pragma once

#include <QByteArray>
#include <QString>

namespace glimra {

// A small file made at its full size while the disk has room, so that a few bytes can still
// be written into it once the disk is full: written over in place, it needs no new room.
// What is not written holds spaces, which a JSON text may end with. A symbolic link in its place
// is never followed: reading and writing refuse it, and reserving replaces it with the file.
class ReservedFile {
 public:
  static constexpr qsizetype kSize = 16 * 1024;

  explicit ReservedFile(QString path) : path_(std::move(path)) {}

  // Makes the file, blank, unless it is there at its size already; false when it cannot.
  bool reserve() const;
  // Writes `bytes` over the file's start and blanks the rest, in place; false when they do not
  // fit, the file is not there at its size or the write fails.
  bool write(const QByteArray& bytes) const;
  // What was written, without the blank; empty when nothing was or there is no such file.
  QByteArray read() const;

  const QString& path() const { return path_; }

 private:
  QString path_;
};

}  // namespace glimra
