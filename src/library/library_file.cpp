#include "library/library_file.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <exception>
#include <string>
#include <utility>

#include "platform/line_logger.h"

namespace glimra {

LibraryFile::LibraryFile(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
  pool_.setMaxThreadCount(1);
  pool_.setObjectName(QStringLiteral("Library saving"));
}

LibraryFile::~LibraryFile() {
  pool_.waitForDone();
}

void LibraryFile::use(QString path, std::optional<FileFingerprint> asKnown) {
  path_ = path;
  // Taken by the writes asked after it, which run after it on the same thread.
  run([this, path = std::move(path), asKnown] {
    writtenPath_ = path;
    file_.know(path, asKnown);
  });
}

QFuture<LibraryFile::Written> LibraryFile::write(std::vector<StickerGroup> groups, QString path,
                                                 IfEmpty ifEmpty, Ready ready) {
  return run([this, groups = std::move(groups), path = std::move(path), ifEmpty,
              ready = std::move(ready)] {
    Written written;
    if (ready) written.failure = ready();
    if (written.failure) return written;
    try {
      writeGroups(groups, path, ifEmpty);
      // An empty library asked to be written is a file too, and the next save writes over it
      // as its own.
      const bool removed = groups.empty() && ifEmpty == IfEmpty::removeFile;
      if (!hooks_.write && !removed) written.file = writer_.lastWritten();
    } catch (const std::exception& error) {
      written.failure = QString::fromStdString(error.what());
    }
    return written;
  });
}

void LibraryFile::removeAfterWrites(const QString& path) {
  run([this, path] {
    try {
      if (path != writtenPath_) {
        QFile::remove(path);
      } else if (const auto aside = file_.remove(path)) {
        tellKeptAside(path, *aside, false);
      }
    } catch (const FileError& error) {
      logLine(std::string("[Library] The library file was left where it is: ") + error.what());
    }
    if (path == writtenPath_) file_.know(path, std::nullopt);
    // The texts the writer would copy are in that file: let its space go with it.
    if (path == textsIn_) {
      writer_ = LibraryFileWriter();
      textsIn_.clear();
    }
  });
}

void LibraryFile::useImageTexts(KnownImageTexts texts, QString path) {
  run([this, texts = std::move(texts), path = std::move(path)] {
    writer_.know(texts);
    textsIn_ = path;
  });
}

void LibraryFile::tellWhatWasKept() {
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void LibraryFile::writeGroups(const std::vector<StickerGroup>& groups, const QString& path,
                              IfEmpty ifEmpty) {
  // The pieces of a save are large enough that the allocator keeps them once freed: a
  // library's worth of them would stay resident until the process ends.
  const auto trim = qScopeGuard([] { ::malloc_trim(0); });
  const bool inUse = path == writtenPath_;
  const bool remove = groups.empty() && ifEmpty == IfEmpty::removeFile;
  std::optional<QString> aside;
  // A large library's write takes seconds, and another program may put its version there
  // meanwhile.
  const PlaceFile place = inUse ? file_.placing(path, aside) : PlaceFile();
  try {
    if (hooks_.write) {
      hooks_.write(groups, path, place);
    } else if (remove && inUse) {
      aside = file_.remove(path);
    } else if (remove) {
      writeOnce(groups, path);
    } else {
      writer_.write(groups, path, place, syncing_ ? Durability::synced : Durability::unsynced);
      textsIn_ = path;
    }
  } catch (...) {
    if (aside) tellKeptAside(path, *aside, false);
    throw;
  }
  if (aside) tellKeptAside(path, *aside, true);
  if (!inUse) return;
  if (hooks_.write) {
    file_.knowAsItIs(path);
  } else {
    file_.know(path, remove ? std::nullopt : writer_.lastWritten());
  }
}

void LibraryFile::writeOnce(const std::vector<StickerGroup>& groups, const QString& path) {
  if (groups.empty()) {
    if (QFile::exists(path) && !QFile::remove(path)) {
      throw FileError("\u201C" + path.toStdString() + "\u201D could not be removed.");
    }
    return;
  }
  LibraryFileWriter().write(groups, path);
}

void LibraryFile::tellKeptAside(const QString& path, const QString& keptAs, bool saved) {
  QMetaObject::invokeMethod(
      this,
      [this, path, keptAs, saved] {
        if (hooks_.keptAside) hooks_.keptAside(path, keptAs, saved);
      },
      Qt::QueuedConnection);
}

}  // namespace glimra
