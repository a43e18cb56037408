#pragma once

#include <map>

#include "platform/clock.h"

namespace glimra::testing {

// A clock whose time moves only when a test advances it. Timers due on the way fire in
// order, with posted Qt events processed between them, so coroutines that sleep, poll and
// time out run as they would in real time, without waiting.
class VirtualClock final : public Clock {
 public:
  TimePoint now() const override { return now_; }
  TimerId schedule(Duration delay, std::function<void()> fire) override;
  void stop(TimerId id) override;

  void advance(Duration by);
  // Moves time as advance does but leaves what the last timer posted (a worker's result, say)
  // for the caller's next event loop: the moment between a timer and its outcome, in which
  // the user may act whether or not the worker has already finished.
  void advanceLeavingEvents(Duration by) { advanceTo(now_ + by, false); }
  // Runs what is due now (zero-delay timers and posted events) without moving time.
  void settle() { advance(Duration::zero()); }
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  struct Timer {
    TimePoint due;
    std::function<void()> fire;
  };

  void advanceTo(TimePoint target, bool settleAfter);

  TimePoint now_{};
  TimerId nextId_ = 1;
  std::map<TimerId, Timer> timers_;
};

}  // namespace glimra::testing
