#include "platform/file_set_aside.h"

#include <unistd.h>

#include <QDateTime>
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

// Whether what is at `path` may be written over, `known` being the file as last read or
// written there.
bool mayReplace(const QString& path, std::optional<FileFingerprint>& known) {
  if (!QFileInfo(path).isFile()) return true;
  const std::optional<FileStamp> stamp = FileStamp::at(path);
  if (!stamp) return true;
  if (!known) return false;
  if (*stamp == known->stamp) return true;
  // Touched, or written again as it was (a sync tool's round trip): the same file still.
  try {
    const std::optional<FileFingerprint> now = FileFingerprint::of(path);
    if (!now) return true;
    if (now->digest != known->digest) return false;
    known = now;
    return true;
  } catch (const FileError&) {
    return false;
  }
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

std::optional<QString> keepCopyAside(const QString& path) {
  const QString file = linkedFile(path);
  // Made under a temporary name first, then given the dated name by setFileAsideAs, whose
  // rename never replaces what took that name meanwhile.
  const QString second = stagedFileName(file);
  const auto removeSecond = qScopeGuard([&second] { QFile::remove(second); });
  if (::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()) != 0) {
    try {
      const std::unique_ptr<QFile> source =
          openRegularFile(file, std::numeric_limits<qint64>::max());
      writeFileAtomically(second, [&](QIODevice& copy) {
        std::vector<char> piece(kCopyPieceBytes);
        for (qint64 read = 0; (read = source->read(piece.data(), kCopyPieceBytes)) > 0;) {
          if (copy.write(piece.data(), read) != read) return;
        }
        if (source->error() != QFileDevice::NoError) throw FileError("unreadable");
      });
    } catch (const FileError&) {
      return std::nullopt;
    }
  }
  return setFileAsideAs(second, file);
}

std::optional<QString> setAsideIfChangedElsewhere(const QString& path,
                                                  std::optional<FileFingerprint>& known) {
  if (mayReplace(path, known)) return std::nullopt;
  std::optional<QString> aside = setFileAside(path);
  if (!aside) throw notMovedAside(path);
  known.reset();
  return aside;
}

FileError notMovedAside(const QString& path) {
  return FileError("\u201C" + path.toStdString() +
                   "\u201D was changed by another program and could not be moved aside, so it "
                   "was not written over.");
}

}  // namespace glimra
