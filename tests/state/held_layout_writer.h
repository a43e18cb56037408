#pragma once

#include <QFuture>
#include <condition_variable>
#include <mutex>

#include "state/layout_writer.h"

namespace glimra::testing {

// Keeps the layout writer's thread busy until released, so that a write asked meanwhile is
// still under way while the test acts: a layout of photos whose write takes seconds, at will.
// Or the thread of its jobs apart, for a layout kept beside the writes.
class HeldLayoutWriter {
 public:
  enum class Line { writes, apart };

  explicit HeldLayoutWriter(LayoutWriter& writer, Line line = Line::writes)
      : held_(line == Line::writes ? writer.run([this](ImageTexts&) { waitForRelease(); })
                                   : writer.runApart([this] { waitForRelease(); })) {}
  ~HeldLayoutWriter() {
    release();
    held_.waitForFinished();
  }
  HeldLayoutWriter(const HeldLayoutWriter&) = delete;
  HeldLayoutWriter& operator=(const HeldLayoutWriter&) = delete;

  // Lets the writes go on; once is enough, again does nothing.
  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    releasedChanged_.notify_all();
  }

 private:
  void waitForRelease() {
    std::unique_lock lock(mutex_);
    releasedChanged_.wait(lock, [this] { return released_; });
  }

  std::mutex mutex_;
  std::condition_variable releasedChanged_;
  bool released_ = false;
  QFuture<void> held_;
};

}  // namespace glimra::testing
