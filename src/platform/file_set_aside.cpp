#include "platform/file_set_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/dated_file_name.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/line_logger.h"

namespace glimra {
namespace {

constexpr qint64 kCopyPieceBytes = qint64{4} << 20;

// Writes all of `size` bytes to the descriptor `file`; false when the disk refuses them.
bool writeAll(int file, const char* bytes, qint64 size) {
  while (size > 0) {
    const ssize_t written = ::write(file, bytes, static_cast<std::size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// Copies the file at `from` to the new name `to` (a temporary name of that file, so that what a
// copy cut off with its run leaves is found and removed as such) with the time it was last
// written, which tells a later look that the copy is of that version. Stops between pieces once
// `stop` is cancelled. False, and nothing left at `to`, when it was stopped or could not be made.
bool copyWithItsTime(const QString& from, const QString& to, const CancelToken& stop) {
  const QByteArray name = QFile::encodeName(to);
  int copy = -1;
  auto unfinished = qScopeGuard([&] {
    if (copy >= 0) ::close(copy);
    ::unlink(name.constData());
  });
  try {
    const std::unique_ptr<QFile> source = openRegularFile(from, std::numeric_limits<qint64>::max());
    struct stat info {};
    if (::fstat(source->handle(), &info) != 0) return false;
    copy = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (copy < 0) return false;
    std::vector<char> piece(kCopyPieceBytes);
    for (qint64 read = 0; (read = source->read(piece.data(), kCopyPieceBytes)) != 0;) {
      if (read < 0 || stop.isCancelled() || !writeAll(copy, piece.data(), read)) return false;
    }
    if (stop.isCancelled() || ::fsync(copy) != 0) return false;
    // Given once the bytes are on the disk, so that nothing written after moves it.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(copy, times) != 0) {
      logLine("[Files] The copy of " + from.toStdString() +
              " could not be given its time: " + std::strerror(errno));
    }
    const int closed = ::close(copy);
    copy = -1;
    if (closed != 0) return false;
  } catch (const FileError&) {
    return false;
  }
  unfinished.dismiss();
  return true;
}

// One of the dated names of `file` beside it (see setFileAsideAs) whose file has `stamp`: a
// copy kept of the file as it is.
std::optional<QString> datedNameWithStamp(const QString& file, const FileStamp& stamp) {
  const QFileInfo name(file);
  const QString start = name.completeBaseName() + QLatin1Char(' ');
  const QString end = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
  const QDir folder = name.absoluteDir();
  for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!entry.startsWith(start) || !entry.endsWith(end) || entry == name.fileName()) continue;
    const QString candidate = folder.filePath(entry);
    if (FileStamp::at(candidate) == std::optional(stamp)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> setFileAside(const QString& path) {
  const QString file = linkedFile(path);
  return setFileAsideAs(file, file);
}

std::optional<QString> setFileAsideAs(const QString& from, const QString& namedAfter) {
  const QFileInfo name(namedAfter);
  try {
    return renameToDatedName(from, name.absolutePath(), name.completeBaseName(),
                             fileNameStamp(QDateTime::currentDateTime()), name.suffix());
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::optional<KeptCopy> keepCopyAside(const QString& path, const CancelToken& stop) {
  const QString file = linkedFile(path);
  const std::optional<FileStamp> stamp = FileStamp::at(file);
  if (!stamp) return std::nullopt;
  if (std::optional<QString> kept = datedNameWithStamp(file, *stamp)) {
    return KeptCopy{std::move(*kept), true};
  }
  // Made under a temporary name first, then given the dated name by setFileAsideAs, whose
  // rename never replaces what took that name meanwhile.
  const QString second = stagedFileName(file);
  const auto removeSecond = qScopeGuard([&second] { QFile::remove(second); });
  if (::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()) != 0 &&
      !copyWithItsTime(file, second, stop)) {
    return std::nullopt;
  }
  std::optional<QString> aside = setFileAsideAs(second, file);
  if (!aside) return std::nullopt;
  return KeptCopy{std::move(*aside)};
}

FileError notMovedAside(const QString& path) {
  return FileError("\u201C" + path.toStdString() +
                   "\u201D was changed by another program and could not be moved aside, so it "
                   "was not written over.");
}

}  // namespace glimra
