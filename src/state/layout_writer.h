#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>
#include <string>
#include <utility>

#include "model/image_hashes.h"
#include "platform/file_fingerprint.h"
#include "state/layout_save_snapshot.h"

namespace glimra {

// Writes the open document's layout files on a thread of their own, one after another in the
// order asked, so the window goes on answering while a layout of photos is encoded and
// written: a second save waits for the first. The hashes of the images written are kept
// from one write to the next.
class LayoutWriter {
 public:
  LayoutWriter();
  // Waits for the writes under way.
  ~LayoutWriter();
  LayoutWriter(const LayoutWriter&) = delete;
  LayoutWriter& operator=(const LayoutWriter&) = delete;

  // How a write ended.
  struct Outcome {
    // The user's text of why it failed; nothing once the file is in place.
    std::optional<std::string> failure;
    // Where a file another program had put at the document's own path was moved, rather than
    // written over, before the write.
    std::optional<QString> keptAside;
  };

  // Writes the layout to `path` after every write asked before. A write over the document's
  // `ownFile` first keeps a file another program put there since it was last read or written
  // here; a new name, which the user chose in full, is written as it is.
  QFuture<Outcome> write(LayoutSaveSnapshot snapshot, QString path, bool ownFile);

  // The document's file at `path` as it was opened, for the writes asked after it.
  void know(QString path, FileFingerprint asRead);
  // The same for a document that was not read from its file: the file as it is when the
  // writes asked before this have ended.
  void knowAsItIs(QString path);
  // The file at `path` as the writes asked so far last read or wrote it; nothing when they
  // know none there. Only for jobs that `run` on the writer.
  std::optional<FileFingerprint> knownAt(const QString& path) const {
    return knownPath_ == path ? known_ : std::nullopt;
  }

  // Runs `job` with the kept image hashes in the same line, for layouts written elsewhere.
  template <class Job>
  auto run(Job job) {
    return QtConcurrent::run(&pool_,
                             [this, job = std::move(job)]() mutable { return job(hashes_); });
  }

  // Blocks until every write asked so far has ended.
  void waitForWrites() { pool_.waitForDone(); }

 private:
  // Moves a file another program put at `path` out of the way; where it went. Throws
  // FileError when it cannot be moved.
  std::optional<QString> keepFileChangedElsewhere(const QString& path);

  QThreadPool pool_;
  // Used only by the writes, which run one at a time.
  ImageHashes hashes_;
  // The file last read or written here, as it was then; nothing known when there is none.
  QString knownPath_;
  std::optional<FileFingerprint> known_;
};

}  // namespace glimra
