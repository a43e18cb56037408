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
// (and removed it again), and an outline being traced from a stored copy until it is taken in;
// a trace not yet begun when the gate closes is dropped. While the quit asks and waits, before
// it knows whether it goes on, the gate is held: a file read meanwhile is not written, nor an
// outline begun, and each is tried again once the gate is let go, so that a quit cancelled
// changes nothing of the import. Shared between an import on the main thread and its workers.
class ImportStoreGate {
 public:
  enum class Entry { entered, held, closed };
  // On a worker, right before work on the library's disk begins (with everything of the user's
  // file read, its copy written into the library; an outline traced from a stored copy):
  // `entered` while the gate is open, and only then is the work done. Each `entered` is matched
  // by a leave() once the import has taken in what came of the work. Work `held` is tried again
  // once whenLetGo() has finished.
  Entry enter();
  void leave();

  // No file is written into the library, nor an outline begun, from now on.
  void close();
  bool isClosed() const;
  // Until as many letStoresGo() calls, no work on the library's disk begins, and none is given
  // up.
  void holdStores();
  void letStoresGo();
  // Finished once the gate is no longer held (let go or closed).
  QFuture<void> whenLetGo() const;
  // Writes and traces entered and not yet left.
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
