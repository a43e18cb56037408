#include "platform/reserved_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/file_io.h"

namespace glimra {

bool ReservedFile::reserve() const {
  const QFileInfo info(path_);
  if (info.isFile() && info.size() == kSize) return true;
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
  const int descriptor =
      ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return false;
  struct stat info {};
  bool written =
      ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == kSize &&
      ::pwrite(descriptor, whole.constData(), kSize, 0) == kSize && ::fdatasync(descriptor) == 0;
  written = ::close(descriptor) == 0 && written;
  return written;
}

QByteArray ReservedFile::read() const {
  if (!QFileInfo(path_).isFile()) return {};
  try {
    return readFile(path_, kSize).trimmed();
  } catch (const FileError&) {
    return {};
  }
}

}  // namespace glimra
