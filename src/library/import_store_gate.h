#pragma once

#include <QFuture>
#include <QPromise>
#include <memory>
#include <mutex>

namespace glimra {

// What of an import the quit waits for. Once the quit has stopped an import, nothing the import
// had not yet stored is kept, so the quit never waits for a read of the user's files, which a
// share or a phone that stopped answering can hold for ever; it waits only for work on the
// library's own disk: a file being written into the library until the import has taken it in
// (and removed it again), and the outline traced from a stored copy. While the quit asks and
// waits, before it knows whether it goes on, the gate is held: a file read meanwhile is not
// written, and is tried again once the gate is let go, so that a quit cancelled changes nothing
// of the import. Shared between an import on the main thread and its workers.
class ImportStoreGate {
 public:
  enum class Entry { entered, held, closed };
  // On a worker, with everything of the user's file read, right before the file is written into
  // the library: `entered` while the gate is open, and only then is anything written. Each
  // `entered` is matched by a leave() once the import has taken in what came of the write. A
  // file `held` is tried again once whenLetGo() has finished.
  Entry enter();
  // Work on a copy already stored (tracing it), waited for whether or not the gate is closed;
  // matched by a leave().
  void hold();
  void leave();

  // No file is written into the library from now on.
  void close();
  bool isClosed() const;
  // Until as many letGo() calls, no file is written into the library, and none is given up.
  void holdStores();
  void letStoresGo();
  // Finished once the gate is no longer held (let go or closed).
  QFuture<void> whenLetGo() const;
  // Writes and traces entered or held and not yet left.
  int underWay() const;

 private:
  void finishHoldLocked();

  mutable std::mutex mutex_;
  bool closed_ = false;
  int underWay_ = 0;
  int holds_ = 0;
  // Finished when the hold ends; none while the gate is not held.
  std::shared_ptr<QPromise<void>> held_;
};

}  // namespace glimra
