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

  // Whether the time tells apart writes made close together: not where the file system keeps
  // time in coarse steps (two seconds on FAT, ten milliseconds on exFAT), where another
  // program's file of the same size written within the step of a save has that save's stamp.
  bool hasFineTime() const { return modifiedNanoseconds % kCoarseStep != 0; }
  static constexpr std::int64_t kCoarseStep = 1'000'000;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace glimra
