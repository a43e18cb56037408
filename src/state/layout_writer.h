#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>
#include <string>
#include <utility>

#include "model/image_hashes.h"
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

  // Writes the layout to `path` after every write asked before; the future gives the user's
  // text of why it failed, or nothing once the file is in place.
  QFuture<std::optional<std::string>> write(LayoutSaveSnapshot snapshot, QString path);

  // Runs `job` with the kept image hashes in the same line, for layouts written elsewhere.
  template <class Job>
  auto run(Job job) {
    return QtConcurrent::run(&pool_,
                             [this, job = std::move(job)]() mutable { return job(hashes_); });
  }

  // Blocks until every write asked so far has ended.
  void waitForWrites() { pool_.waitForDone(); }

 private:
  QThreadPool pool_;
  // Used only by the writes, which run one at a time.
  ImageHashes hashes_;
};

}  // namespace glimra
