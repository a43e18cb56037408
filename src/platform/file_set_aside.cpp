#include "platform/file_set_aside.h"

#include <QDateTime>
#include <QFileInfo>

#include "platform/dated_file_name.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"

namespace glimra {
namespace {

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
  const QFileInfo file(linkedFile(path));
  try {
    return renameToDatedName(file.absoluteFilePath(), file.absolutePath(), file.completeBaseName(),
                             fileNameStamp(QDateTime::currentDateTime()), file.suffix());
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::optional<QString> setAsideIfChangedElsewhere(const QString& path,
                                                  std::optional<FileFingerprint>& known) {
  if (mayReplace(path, known)) return std::nullopt;
  std::optional<QString> aside = setFileAside(path);
  if (!aside) {
    throw FileError("\u201C" + path.toStdString() +
                    "\u201D was changed by another program and could not be moved aside, so it "
                    "was not written over.");
  }
  known.reset();
  return aside;
}

}  // namespace glimra
