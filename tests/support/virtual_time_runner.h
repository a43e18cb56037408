#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "support/event_wait.h"
#include "support/virtual_clock.h"

namespace glimra::testing {

// How a coroutine ended: its value, or the text of what it threw.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<std::string> error;
  bool finished = false;
};

template <>
struct Outcome<void> {
  std::optional<std::string> error;
  bool finished = false;
};

namespace detail {

template <class T>
QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      outcome->value = co_await std::move(task);
    }
  } catch (const std::exception& error) {
    outcome->error = error.what();
  }
  outcome->finished = true;
}

}  // namespace detail

// Starts a task that runs on by itself as the clock advances; the outcome fills in when it
// ends. Shared, so a task still running when the caller gives up writes into live memory.
template <class T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task) {
  auto outcome = std::make_shared<Outcome<T>>();
  detail::collect(std::move(task), outcome);
  return outcome;
}

// Moves virtual time on in small steps until the task ends or `limit` has passed.
template <class T>
Outcome<T> runInVirtualTime(VirtualClock& clock, QCoro::Task<T> task,
                            Clock::Duration limit = std::chrono::minutes(10)) {
  constexpr Clock::Duration step = std::chrono::milliseconds(100);
  const auto outcome = start(std::move(task));
  clock.settle();
  for (Clock::Duration passed{0}; !outcome->finished && passed < limit; passed += step) {
    clock.advance(step);
  }
  return *outcome;
}

// Runs a task that works on other threads to its end in real time, handling events; a task
// that never ends is given up after kEventWaitCap.
template <class T>
Outcome<T> runInRealTime(QCoro::Task<T> task) {
  const auto outcome = start(std::move(task));
  QElapsedTimer timer;
  timer.start();
  while (!outcome->finished && timer.elapsed() < kEventWaitCap.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return *outcome;
}

}  // namespace glimra::testing
