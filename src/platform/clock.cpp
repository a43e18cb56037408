#include "platform/clock.h"

#include <QTimerEvent>
#include <algorithm>
#include <utility>

namespace glimra {

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

SleepAwaiter Clock::sleep(Duration delay, CancelToken cancel) {
  return SleepAwaiter(*this, delay, std::move(cancel));
}

SleepAwaiter Clock::sleep(Duration delay, const QObject& owner) {
  return SleepAwaiter(*this, delay, CancelToken(), &owner);
}

SystemClock::SystemClock(QObject* parent) : QObject(parent) {}

SystemClock::~SystemClock() = default;

Clock::TimePoint SystemClock::now() const {
  return std::chrono::steady_clock::now();
}

Clock::TimerId SystemClock::schedule(Duration delay, std::function<void()> fire) {
  const TimerId id = nextId_++;
  const int qtTimer = startTimer(std::max(delay, Duration::zero()), Qt::PreciseTimer);
  timers_.emplace(id, Pending{qtTimer, std::move(fire)});
  byQtTimer_.emplace(qtTimer, id);
  return id;
}

void SystemClock::stop(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  killTimer(it->second.qtTimer);
  byQtTimer_.erase(it->second.qtTimer);
  timers_.erase(it);
}

void SystemClock::timerEvent(QTimerEvent* event) {
  const auto it = byQtTimer_.find(event->timerId());
  if (it == byQtTimer_.end()) return;
  const TimerId id = it->second;
  // Stopped first: what it calls may schedule again, and Qt timers repeat.
  std::function<void()> fire = std::move(timers_.at(id).fire);
  stop(id);
  fire();
}

// Shared with the timer and cancel callbacks, which may outlive the awaiter when the
// awaiting coroutine is destroyed first; `handle` is cleared then, so nothing resumes.
struct SleepAwaiter::State {
  std::coroutine_handle<> handle;
  Clock::TimerId timer = 0;
  int cancelCallback = 0;
  QMetaObject::Connection ownerGone;
  bool completed = false;
};

SleepAwaiter::SleepAwaiter(Clock& clock, Clock::Duration delay, CancelToken cancel,
                           const QObject* owner)
    : clock_(&clock),
      delay_(delay),
      cancel_(std::move(cancel)),
      owner_(owner),
      state_(std::make_shared<State>()) {}

SleepAwaiter::~SleepAwaiter() {
  if (!state_) return;  // moved from
  state_->handle = nullptr;
  if (state_->timer != 0) clock_->stop(state_->timer);
  if (state_->cancelCallback != 0) cancel_.removeCallback(state_->cancelCallback);
  QObject::disconnect(state_->ownerGone);
}

bool SleepAwaiter::await_ready() const {
  if (cancel_.isCancelled()) return true;
  if (delay_ <= Clock::Duration::zero()) {
    state_->completed = true;
    return true;
  }
  return false;
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> handle) {
  state_->handle = handle;
  const std::weak_ptr<State> weak = state_;
  state_->timer = clock_->schedule(delay_, [weak] {
    const auto state = weak.lock();
    if (!state || !state->handle) return;
    state->timer = 0;
    state->completed = true;
    std::exchange(state->handle, nullptr).resume();
  });
  // Resumed from the clock rather than inside cancel(), so whoever cancels finishes its own
  // work before the sleeping coroutine runs on.
  Clock* clock = clock_;
  state_->cancelCallback = cancel_.onCancel([weak, clock] {
    const auto state = weak.lock();
    if (!state || !state->handle) return;
    state->cancelCallback = 0;
    if (state->timer != 0) clock->stop(std::exchange(state->timer, 0));
    state->timer = clock->schedule(Clock::Duration::zero(), [weak] {
      const auto later = weak.lock();
      if (!later || !later->handle) return;
      later->timer = 0;
      std::exchange(later->handle, nullptr).resume();
    });
  });
  if (!owner_) return;
  // At once rather than from the clock: nothing may run the clock after the owner has gone.
  state_->ownerGone = QObject::connect(owner_, &QObject::destroyed, [weak, clock] {
    const auto state = weak.lock();
    if (!state || !state->handle) return;
    if (state->timer != 0) clock->stop(std::exchange(state->timer, 0));
    std::exchange(state->handle, nullptr).resume();
  });
}

bool SleepAwaiter::await_resume() const {
  return state_->completed;
}

}  // namespace glimra
