#pragma once

#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace glimra::testing {

// Holds reads of the user's files as they begin, as a share that stopped answering holds them,
// until let go: every read, only those of the file or folder `only` names, or those `which`
// picks. The hold belongs to
// the reads as much as to the test: a read let go as the test ends, or one still to begin then,
// finds it there rather than in a frame already gone, and passes.
class HeldReads {
 public:
  explicit HeldReads(QString only = {})
      : which_([only = std::move(only)](const QString& path) {
          return only.isEmpty() || path == only || path.startsWith(only + u'/');
        }) {}
  explicit HeldReads(std::function<bool(const QString&)> which) : which_(std::move(which)) {}
  ~HeldReads() { hold_->open(); }
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;

  // What a reader runs as a read of `path` begins.
  std::function<void(const QString&)> hook() const {
    return [hold = hold_, which = which_](const QString& path) {
      if (which(path)) hold->wait();
    };
  }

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

  const std::function<bool(const QString&)> which_;
  const std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
};

// Holds the reads that run the hook `begins` of `owner` (every one, or those of the file or
// folder `only` names): a state's layout reads (AppState::documentReadBegins), a library's
// imports (LibraryManager::importReadBegins), its package reads
// (LibraryManager::packageReadBegins). The hook goes with it.
template <class Owner>
class HeldReadsOf : public HeldReads {
 public:
  using Hook = std::function<void(const QString&)> Owner::*;

  HeldReadsOf(Owner& owner, Hook begins, QString only = {})
      : HeldReads(std::move(only)), owner_(&owner), begins_(begins) {
    owner.*begins_ = hook();
  }
  HeldReadsOf(Owner& owner, Hook begins, std::function<bool(const QString&)> which)
      : HeldReads(std::move(which)), owner_(&owner), begins_(begins) {
    owner.*begins_ = hook();
  }
  ~HeldReadsOf() {
    if (owner_) (*owner_).*begins_ = nullptr;
  }
  HeldReadsOf(const HeldReadsOf&) = delete;
  HeldReadsOf& operator=(const HeldReadsOf&) = delete;

 private:
  QPointer<Owner> owner_;
  Hook begins_;
};

}  // namespace glimra::testing
