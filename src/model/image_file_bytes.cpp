/*
 * Wraps the platform's file reads so that an empty path or a FileError comes back as nothing
 * instead of an exception. The JPEG check goes through readHead first and calls read only when the
 * file goes on past the head.
 */
#include "model/image_file_bytes.h"

#include <algorithm>
#include <limits>

#include "platform/file_io.h"

namespace glimra::ImageFileBytes {

std::optional<QByteArray> read(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  try {
    return readFile(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::optional<Head> readHead(const QString& path, qint64 length) {
  if (path.isEmpty()) return std::nullopt;
  try {
    const auto file = openRegularFile(path, std::numeric_limits<qint64>::max());
    // A negative length counts as zero, which reads no bytes.
    Head head{file->read(std::max<qint64>(length, 0))};
    // A file of exactly `length` bytes is whole too: nothing follows.
    head.whole = head.bytes.size() < length || file->read(1).isEmpty();
    return head;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::optional<QByteArray> readJPEG(const QString& path) {
  const auto head = readHead(path, 2);
  if (!head || !head->bytes.startsWith("\xFF\xD8")) return std::nullopt;
  if (head->whole) return head->bytes;
  return read(path);
}

}  // namespace glimra::ImageFileBytes
