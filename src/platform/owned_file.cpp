#include "platform/owned_file.h"

#include <utility>

#include "platform/file_io.h"
#include "platform/file_set_aside.h"
#include "platform/line_logger.h"

namespace glimra {

void OwnedFile::know(QString path, std::optional<FileFingerprint> known) {
  const std::lock_guard lock(mutex_);
  path_ = std::move(path);
  known_ = std::move(known);
}

void OwnedFile::knowAsItIs(QString path) {
  std::optional<FileFingerprint> known;
  try {
    known = FileFingerprint::of(path);
  } catch (const FileError&) {
    // Unreadable: nothing is known of it.
  }
  know(std::move(path), std::move(known));
}

std::optional<FileFingerprint> OwnedFile::knownAt(const QString& path) const {
  const std::lock_guard lock(mutex_);
  return path_ == path ? known_ : std::nullopt;
}

std::optional<QString> OwnedFile::setAsideChangedElsewhere(const QString& path) {
  std::function<void()> step;
  {
    const std::lock_guard lock(mutex_);
    step = beforeLook_;
  }
  if (step) step();
  // Worked on a copy: what is known may be asked meanwhile without waiting for this file's
  // read.
  std::optional<FileFingerprint> known = knownAt(path);
  const std::optional<QString> aside = setAsideIfChangedElsewhere(path, known);
  know(path, std::move(known));
  if (aside) {
    logLine("[Files] " + path.toStdString() +
            " had been changed by another program; that file was kept as " + aside->toStdString());
  }
  return aside;
}

void OwnedFile::beforeEachLook(std::function<void()> step) {
  const std::lock_guard lock(mutex_);
  beforeLook_ = std::move(step);
}

}  // namespace glimra
