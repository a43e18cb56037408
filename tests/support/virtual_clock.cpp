/*
 * Keeps pending timers in a map and fires them one by one inside the advancing call, setting the
 * time to each one's due moment before its callback runs.
 */
#include "support/virtual_clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <tuple>

namespace glimra::testing {

Clock::TimerId VirtualClock::schedule(Duration delay, std::function<void()> fire) {
  const TimerId id = nextId_++;
  // A negative delay counts as zero, so time never steps back to reach a timer.
  timers_.emplace(id, Timer{now_ + std::max(delay, Duration::zero()), std::move(fire)});
  return id;
}

void VirtualClock::stop(TimerId id) {
  timers_.erase(id);
}

void VirtualClock::advance(Duration by) {
  advanceTo(now_ + by, true);
}

void VirtualClock::advanceTo(TimePoint target, bool settleAfter) {
  // Earliest first; among equals, the one scheduled first.
  const auto nextDue = [&] {
    const auto next =
        std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
          return std::tie(a.second.due, a.first) < std::tie(b.second.due, b.first);
        });
    return next != timers_.end() && next->second.due <= target ? next : timers_.end();
  };
  for (;;) {
    // Handlers run before each search, since they may schedule or stop timers.
    QCoreApplication::processEvents();
    const auto next = nextDue();
    if (next == timers_.end()) break;
    now_ = next->second.due;
    // Moved out and erased before the call, so the callback can stop its own id without destroying
    // itself mid-run.
    auto fire = std::move(next->second.fire);
    timers_.erase(next);
    fire();
    // Searched again after firing, so a zero-delay timer the callback added still runs.
    if (!settleAfter && nextDue() == timers_.end()) {
      now_ = target;
      return;
    }
  }
  now_ = target;
  QCoreApplication::processEvents();
}

}  // namespace glimra::testing
