#include "platform/file_set_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <limits>
#include <memory>
#include <vector>

#include "platform/dated_file_name.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"

namespace glimra {
namespace {

constexpr qint64 kCopyPieceBytes = qint64{4} << 20;

// Copies the file at `from` to the new name `to` with the time it was last written, so that a
// later look tells it for a copy of that version. False when it could not be made.
bool copyWithItsTime(const QString& from, const QString& to) {
  try {
    const std::unique_ptr<QFile> source = openRegularFile(from, std::numeric_limits<qint64>::max());
    struct stat info {};
    if (::fstat(source->handle(), &info) != 0) return false;
    writeFileAtomically(to, [&](QIODevice& copy) {
      std::vector<char> piece(kCopyPieceBytes);
      for (qint64 read = 0; (read = source->read(piece.data(), kCopyPieceBytes)) > 0;) {
        if (copy.write(piece.data(), read) != read) return;
      }
      if (source->error() != QFileDevice::NoError) throw FileError("unreadable");
    });
    const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    // Without its time the copy is still whole; only a later start makes another.
    (void)::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, AT_SYMLINK_NOFOLLOW);
    return true;
  } catch (const FileError&) {
    return false;
  }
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

std::optional<KeptCopy> keepCopyAside(const QString& path) {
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
      !copyWithItsTime(file, second)) {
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
