#pragma once

#include <QPointer>
#include <QSemaphore>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "state/app_state.h"

namespace glimra::testing {

// Holds each layout read of a state as it begins, as a share that stopped answering holds it,
// until let go. The hold belongs to the reads as much as to the test: a read let go as the test
// ends, or one still to begin then, finds it there rather than in a frame already gone, and
// passes.
class HeldDocumentReads {
 public:
  explicit HeldDocumentReads(AppState& state) : state_(&state) {
    state.documentReadBegins = [hold = hold_] { hold->wait(); };
  }
  ~HeldDocumentReads() {
    if (state_) state_->documentReadBegins = nullptr;
    hold_->open();
  }
  HeldDocumentReads(const HeldDocumentReads&) = delete;
  HeldDocumentReads& operator=(const HeldDocumentReads&) = delete;

  // Whether a read has reached its hold, waiting up to `milliseconds` for one; each read that
  // does is told once.
  bool oneBegan(int milliseconds = 0) { return hold_->began.tryAcquire(1, milliseconds); }
  // Lets one read held, or the next to begin, go on.
  void letOneGo() { hold_->pass(); }

 private:
  struct Hold {
    QSemaphore began;
    std::mutex mutex;
    std::condition_variable changed;
    int passes = 0;
    bool opened = false;

    void wait() {
      began.release();
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return opened || passes > 0; });
      if (!opened) --passes;
    }
    void pass() {
      {
        const std::lock_guard lock(mutex);
        ++passes;
      }
      changed.notify_all();
    }
    void open() {
      {
        const std::lock_guard lock(mutex);
        opened = true;
      }
      changed.notify_all();
    }
  };

  QPointer<AppState> state_;
  const std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
};

}  // namespace glimra::testing
