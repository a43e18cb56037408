#pragma once

#include <mutex>

namespace glimra {

// What of an import the quit waits for. Once the quit has stopped an import, nothing the import
// had not yet stored is kept, so the quit never waits for a read of the user's files, which a
// share or a phone that stopped answering can hold for ever; it waits only for work on the
// library's own disk: a file being written into the library until the import has taken it in
// (and removed it again), and an outline being traced from a stored copy until it is taken in;
// a trace not yet begun when the gate closes is dropped. Shared between an import on the main
// thread and its workers.
class ImportStoreGate {
 public:
  // On a worker, right before work on the library's disk begins (with everything of the user's
  // file read, its copy written into the library; an outline traced from a stored copy): false
  // once the gate is closed, and then the work is not done. Each true is matched by a leave()
  // once the import has taken in what came of the work.
  bool enter();
  // Work waited for whether or not the gate is closed; matched by a leave().
  void hold();
  void leave();

  // No file is written into the library from now on.
  void close();
  // Writes and traces entered or held and not yet left.
  int underWay() const;

 private:
  mutable std::mutex mutex_;
  bool closed_ = false;
  int underWay_ = 0;
};

}  // namespace glimra
