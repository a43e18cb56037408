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
namespace {

// Ends a write whose file the ending's write put in place first: the newer file stays.
struct Overtaken {};

}  // namespace

LibraryFile::LibraryFile(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
  pool_.setMaxThreadCount(1);
  pool_.setObjectName(QStringLiteral("Library saving"));
  beside_.setMaxThreadCount(1);
  beside_.setObjectName(QStringLiteral("Library saving at the ending"));
}

LibraryFile::~LibraryFile() {
  waitForWrites();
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
  // The write under way began before the ending and syncs: behind it, the ending's would wait
  // for as long as a slow disk holds that sync. Nothing else is under way or queued, so nothing
  // this write counts on is left undone. (Jobs are only asked here: one job left, then a write
  // running, is that job.)
  if (!syncing_ && jobsLeft_ == 1 && writing_) {
    return runOn(beside_, [this, groups = std::move(groups), path = std::move(path), ifEmpty,
                           ready = std::move(ready)] {
      return writeAsAsked(groups, path, ifEmpty, ready, Turn::beside);
    });
  }
  return run([this, groups = std::move(groups), path = std::move(path), ifEmpty,
              ready = std::move(ready)] {
    writing_ = true;
    const auto written = qScopeGuard([this] { writing_ = false; });
    return writeAsAsked(groups, path, ifEmpty, ready, Turn::inTurn);
  });
}

LibraryFile::Written LibraryFile::writeAsAsked(const std::vector<StickerGroup>& groups,
                                               const QString& path, IfEmpty ifEmpty,
                                               const Ready& ready, Turn turn) {
  Written written;
  if (ready) written.failure = ready();
  if (written.failure) return written;
  // Beside a write under way, with a copy of the texts it copies from, taken while it places
  // nothing: a write only ever reads them until then.
  std::optional<LibraryFileWriter> own;
  if (turn == Turn::beside) {
    const std::lock_guard lock(placing_);
    own.emplace(writer_);
  }
  LibraryFileWriter& writer = own ? *own : writer_;
  try {
    writeGroups(groups, path, ifEmpty, writer, turn);
    // An empty library asked to be written is a file too, and the next save writes over it
    // as its own.
    const bool removed = groups.empty() && ifEmpty == IfEmpty::removeFile;
    if (!hooks_.write && !removed) written.file = writer.lastWritten();
  } catch (const std::exception& error) {
    written.failure = QString::fromStdString(error.what());
  } catch (const Overtaken&) {
    logLine("[Library] A save begun before the ending was left out: the ending's is in place");
  }
  return written;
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
                              IfEmpty ifEmpty, LibraryFileWriter& writer, Turn turn) {
  // The pieces of a save are large enough that the allocator keeps them once freed: a
  // library's worth of them would stay resident until the process ends.
  const auto trim = qScopeGuard([] { ::malloc_trim(0); });
  const bool inUse = path == writtenPath_;
  const bool remove = groups.empty() && ifEmpty == IfEmpty::removeFile;
  std::optional<QString> aside;
  // A large library's write takes seconds, and another program may put its version there
  // meanwhile.
  const PlaceFile owned = inUse ? file_.placing(path, aside) : PlaceFile();
  // Taken as the file is put in place and held until what is known of it is set.
  std::unique_lock placed(placing_, std::defer_lock);
  const auto takeTurn = [&] {
    placed.lock();
    if (turn == Turn::beside) {
      placedBeside_ = path;
    } else if (placedBeside_ == path) {
      throw Overtaken{};
    }
  };
  const PlaceFile place = [&](const QString& staged, const QString& target) {
    takeTurn();
    if (owned) {
      owned(staged, target);
    } else {
      renameReplacing(staged, target);
    }
  };
  try {
    if (hooks_.write) {
      hooks_.write(groups, path, place);
    } else if (remove && inUse) {
      takeTurn();
      aside = file_.remove(path);
    } else if (remove) {
      writeOnce(groups, path);
    } else {
      writer.write(groups, path, place, syncing_ ? Durability::synced : Durability::unsynced);
      if (turn == Turn::inTurn) textsIn_ = path;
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
    file_.know(path, remove ? std::nullopt : writer.lastWritten());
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
