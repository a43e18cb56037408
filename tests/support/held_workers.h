#pragma once

#include <qcoro/qcorotask.h>
#include <QSemaphore>
#include <QThreadPool>
#include <utility>

#include "platform/app_pools.h"
#include "platform/worker_pool.h"

namespace glimra::testing {

// Keeps every thread of a pool busy until released, so that work handed to it meanwhile waits:
// by default the import's, whose photos are then still being stored and traced, at will.
class HeldWorkers {
 public:
  explicit HeldWorkers(QThreadPool& pool = importPool()) : pool_(pool) {
    for (int i = 0; i < count_; ++i) {
      // A blocker that starts late, on a busy machine, still finds the semaphores.
      pool_.start([this] {
        held_.acquire();
        passed_.release();
      });
    }
  }
  ~HeldWorkers() {
    release();
    passed_.acquire(count_);
  }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  // Lets the work go on; once is enough, again does nothing.
  void release() {
    if (!std::exchange(released_, true)) held_.release(count_);
  }

 private:
  QThreadPool& pool_;
  const int count_ = pool_.maxThreadCount();
  QSemaphore held_;
  QSemaphore passed_;
  bool released_ = false;
};

// Keeps a serialised worker busy from the moment it is made until released: the work handed to
// it meanwhile waits behind it, at the moment it would start.
class HeldSerialWorker {
 public:
  explicit HeldSerialWorker(WorkerPool& worker)
      : holding_(worker.run([this] {
          started_.release();
          held_.acquire();
          passed_.release();
        })) {
    started_.acquire();
  }
  ~HeldSerialWorker() {
    release();
    passed_.acquire();
  }
  HeldSerialWorker(const HeldSerialWorker&) = delete;
  HeldSerialWorker& operator=(const HeldSerialWorker&) = delete;

  // Lets the work go on; once is enough, again does nothing.
  void release() {
    if (!std::exchange(released_, true)) held_.release();
  }

 private:
  QSemaphore started_;
  QSemaphore held_;
  QSemaphore passed_;
  bool released_ = false;
  QCoro::Task<void> holding_;
};

}  // namespace glimra::testing
