#include "support/virtual_clock.h"

#include <QCoreApplication>
#include <algorithm>

namespace glimra::testing {

Clock::TimerId VirtualClock::schedule(Duration delay, std::function<void()> fire) {
  const TimerId id = nextId_++;
  timers_.emplace(id, Timer{now_ + std::max(delay, Duration::zero()), std::move(fire)});
  return id;
}

void VirtualClock::stop(TimerId id) {
  timers_.erase(id);
}

void VirtualClock::advance(Duration by) {
  const TimePoint target = now_ + by;
  for (;;) {
    QCoreApplication::processEvents();
    // Earliest first; among equals, the one scheduled first.
    const auto next =
        std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
          return std::tie(a.second.due, a.first) < std::tie(b.second.due, b.first);
        });
    if (next == timers_.end() || next->second.due > target) break;
    now_ = next->second.due;
    auto fire = std::move(next->second.fire);
    timers_.erase(next);
    fire();
  }
  now_ = target;
  QCoreApplication::processEvents();
}

}  // namespace glimra::testing
