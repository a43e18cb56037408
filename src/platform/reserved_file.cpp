#include "platform/reserved_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/file_io.h"

namespace glimra {
namespace {

// The file itself, never one a symbolic link put there leads to: a link in its place would
// have every start and ending write over whatever it names. Opened without blocking, as a
// FIFO in its place could hold the open; -1 when it is not a regular file of the reserved size.
int openReserved(const QString& path, int flags) {
  const int descriptor = ::open(QFile::encodeName(path).constData(),
                                flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (descriptor < 0) return -1;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != ReservedFile::kSize) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

bool ReservedFile::reserve() const {
  if (const int descriptor = openReserved(path_, O_RDONLY); descriptor >= 0) {
    ::close(descriptor);
    return true;
  }
  // Whatever stands there otherwise goes: a link is replaced by a file, not followed.
  struct stat info {};
  const QByteArray native = QFile::encodeName(path_);
  if (::lstat(native.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
    ::unlink(native.constData());
  try {
    writeFileAtomically(path_, QByteArray(kSize, ' '));
    return true;
  } catch (const FileError&) {
    return false;
  }
}

bool ReservedFile::write(const QByteArray& bytes) const {
  if (bytes.size() > kSize) return false;
  QByteArray whole = bytes;
  whole.append(QByteArray(kSize - bytes.size(), ' '));
  // Neither made nor cut: either would need room the disk may not have.
  const int descriptor = openReserved(path_, O_WRONLY);
  if (descriptor < 0) return false;
  bool written =
      ::pwrite(descriptor, whole.constData(), kSize, 0) == kSize && ::fdatasync(descriptor) == 0;
  written = ::close(descriptor) == 0 && written;
  return written;
}

QByteArray ReservedFile::read() const {
  const int descriptor = openReserved(path_, O_RDONLY);
  if (descriptor < 0) return {};
  QByteArray bytes(kSize, Qt::Uninitialized);
  const ssize_t read = ::pread(descriptor, bytes.data(), kSize, 0);
  ::close(descriptor);
  if (read <= 0) return {};
  bytes.truncate(static_cast<qsizetype>(read));
  return bytes.trimmed();
}

}  // namespace glimra
