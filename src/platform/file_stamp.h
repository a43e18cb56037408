#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

struct stat;

namespace glimra {

// What tells a file rewritten in place from the file as it was seen: its size and the time
// it was last written, to the nanosecond.
struct FileStamp {
  qint64 size = 0;
  std::int64_t modifiedNanoseconds = 0;

  // The stamp of an open file; a size of -1 when it cannot be read.
  static FileStamp of(const QFile& file);
  // The stamp of a file as the system describes it.
  static FileStamp of(const struct stat& info);
  // The stamp of the file at `path` (after following links); nothing when there is none.
  static std::optional<FileStamp> at(const QString& path);

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace glimra
