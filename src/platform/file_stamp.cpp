/*
 * Reduces a stat result to size and nanosecond write time, reached by descriptor or path.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace glimra {

FileStamp FileStamp::of(const struct stat& info) {
  // 2 s and 5 ns give 2'000'000'005.
  return {info.st_size, std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

FileStamp FileStamp::of(const QFile& file) {
  struct stat info {};
  // Failure gives size -1, which no regular file has.
  if (::fstat(file.handle(), &info) != 0) return {-1, 0};
  return of(info);
}

std::optional<FileStamp> FileStamp::at(const QString& path) {
  struct stat info {};
  // Follows links, so a dangling one gives nothing.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return of(info);
}

}  // namespace glimra
