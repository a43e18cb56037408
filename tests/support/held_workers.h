#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <utility>

#include "platform/app_pools.h"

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

}  // namespace glimra::testing
