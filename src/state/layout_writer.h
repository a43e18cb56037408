#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/image_texts.h"
#include "platform/file_fingerprint.h"
#include "platform/file_stamp.h"
#include "platform/owned_file.h"
#include "state/layout_save_snapshot.h"

namespace glimra {

// Writes the open document's layout files on a thread of their own, one after another in the
// order asked, so the window goes on answering while a layout of photos is encoded and
// written: a second save waits for the first. The texts of the images written are kept from
// one write to the next.
class LayoutWriter {
 public:
  LayoutWriter();
  // Waits for the writes and the jobs apart under way.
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
  // `ownFile` keeps a file another program put there since it was last read or written here,
  // also one put there while the layout was being written. A new name takes the place of what
  // the user agreed to replace when choosing it, `seen` (its stamp; nothing when nothing was
  // there), and of nothing else: a file another program put there since is kept the same way.
  QFuture<Outcome> write(LayoutSaveSnapshot snapshot, QString path, bool ownFile,
                         std::optional<FileStamp> seen = std::nullopt);

  // The document's file at `path` as it was opened, for the writes asked after it.
  void know(QString path, FileFingerprint asRead);
  // The same for a document that was not read from its file: the file as it is when the
  // writes asked before this have ended.
  void knowAsItIs(QString path);
  // The images of the document just opened, written from the texts its file held them as:
  // kept for the writes asked after this in place of the texts kept so far.
  void keepImageTexts(std::vector<ImageTexts::Written> images);
  // The file at `path` as the writes asked so far last read or wrote it; nothing when they
  // know none there. From any thread.
  std::optional<FileFingerprint> knownAt(const QString& path) const { return file_.knownAt(path); }
  // The document's file as the writes know it.
  OwnedFile& ownedFile() { return file_; }

  // Runs `job` with the kept image texts in the same line, for layouts written elsewhere.
  template <class Job>
  auto run(Job job) {
    return QtConcurrent::run(&pool_,
                             [this, job = std::move(job)]() mutable { return job(texts_); });
  }

  // Runs `job` on a thread of its own, beside the writes rather than after them: for a copy
  // that must not wait for a write a slow disk holds up. The kept image texts are the
  // writes' alone.
  template <class Job>
  auto runApart(Job job) {
    return QtConcurrent::run(&apart_, std::move(job));
  }

  // Blocks until every write asked so far has ended.
  void waitForWrites() { pool_.waitForDone(); }
  // The same for at most `time`; whether they have ended.
  bool waitForWrites(std::chrono::milliseconds time) {
    return pool_.waitForDone(static_cast<int>(time.count()));
  }

 private:
  QThreadPool pool_;
  QThreadPool apart_;
  // Used only by the writes, which run one at a time.
  ImageTexts texts_;
  // The file last read or written here, as it was then. Written by the writes, read too by
  // the keep that runs beside them.
  OwnedFile file_;
};

}  // namespace glimra
