#pragma once

#include <QObject>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/cancel_token.h"

namespace glimra {

class SleepAwaiter;

// Every wait and timeout of the application goes through a Clock, so tests can run a
// 2 s retry or a 1 s poll in virtual time. Timers fire on the main thread.
class Clock {
 public:
  using Duration = std::chrono::milliseconds;
  using TimePoint = std::chrono::steady_clock::time_point;
  using TimerId = std::uint64_t;

  virtual ~Clock() = default;

  // The real clock of the process.
  static Clock& system();

  virtual TimePoint now() const = 0;

  // Calls `fire` once, `delay` from now, unless stopped first.
  virtual TimerId schedule(Duration delay, std::function<void()> fire) = 0;
  virtual void stop(TimerId id) = 0;

  // `co_await clock.sleep(d, token)`: resumes after `d`, or soon after `token` is
  // cancelled; gives true when the whole delay passed.
  SleepAwaiter sleep(Duration delay, CancelToken cancel = CancelToken());

  // As above, but the sleep is `owner`'s own: it ends at once, giving false, when `owner` is
  // destroyed. A clock may never run again once the object that slept and the event loop have
  // gone, which would leave the coroutine and every one awaiting it suspended for good. It
  // resumes as `owner` goes, once QPointers to it read null and its members are gone.
  SleepAwaiter sleep(Duration delay, const QObject& owner);
};

// The real clock: Qt timers on the thread that schedules. A timer is one started on the clock
// itself rather than an object of its own, since animations schedule one a frame.
class SystemClock final : public QObject, public Clock {
  Q_OBJECT

 public:
  explicit SystemClock(QObject* parent = nullptr);
  ~SystemClock() override;

  TimePoint now() const override;
  TimerId schedule(Duration delay, std::function<void()> fire) override;
  void stop(TimerId id) override;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Pending {
    int qtTimer = 0;
    std::function<void()> fire;
  };
  // Ours never come again, unlike Qt's, so stopping one that has fired stops nothing else.
  std::map<TimerId, Pending> timers_;
  std::map<int, TimerId> byQtTimer_;
  TimerId nextId_ = 1;
};

class SleepAwaiter {
 public:
  SleepAwaiter(Clock& clock, Clock::Duration delay, CancelToken cancel,
               const QObject* owner = nullptr);
  SleepAwaiter(SleepAwaiter&& other) noexcept = default;
  SleepAwaiter& operator=(SleepAwaiter&&) = delete;
  ~SleepAwaiter();

  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> handle);
  bool await_resume() const;

 private:
  struct State;

  Clock* clock_;
  Clock::Duration delay_;
  CancelToken cancel_;
  const QObject* owner_;
  std::shared_ptr<State> state_;
};

}  // namespace glimra
