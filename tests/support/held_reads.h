#pragma once

#include <QPointer>
#include <QSemaphore>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace glimra::testing {

// Holds each read of the user's files that `Owner` starts, as it begins (its `Hook`, called on
// the worker), as a share that stopped answering holds it, until let go. The hold belongs to
// the reads as much as to the test: a read let go as the test ends, or one still to begin then,
// finds it there rather than in a frame already gone, and passes.
template <class Owner, std::function<void()> Owner::*Hook>
class HeldReads {
 public:
  explicit HeldReads(Owner& owner) : owner_(&owner) {
    owner.*Hook = [hold = hold_] { hold->wait(); };
  }
  ~HeldReads() {
    if (owner_) owner_.data()->*Hook = nullptr;
    hold_->open();
  }
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;

  // Whether a read has reached its hold, waiting up to `milliseconds` for one; each read that
  // does is told once.
  bool oneBegan(int milliseconds = 0) { return hold_->began.tryAcquire(1, milliseconds); }
  // Lets one read held, or the next to begin, go on.
  void letOneGo() { hold_->pass(); }
  // Lets every read held, and every one to begin, go on.
  void letAllGo() { hold_->open(); }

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

  QPointer<Owner> owner_;
  const std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
};

}  // namespace glimra::testing
