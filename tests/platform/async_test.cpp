#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QThread>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/future_outcome.h"
#include "platform/worker_pool.h"
#include "support/virtual_clock.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;
using testing::VirtualClock;

// Drives a coroutine to its end on the test's event loop.
template <class T>
T runToEnd(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}

TEST(WorkerPool, RunsOffTheMainThreadAndResumesOnIt) {
  WorkerPool pool("test");
  QThread* const main = QThread::currentThread();
  auto task = [&]() -> QCoro::Task<bool> {
    QThread* worker = co_await pool.run([] { return QThread::currentThread(); });
    co_return worker != main&& QThread::currentThread() == main;
  };
  EXPECT_TRUE(runToEnd(task()));
}

TEST(WorkerPool, KeepsOrderAndRethrowsAtTheAwait) {
  WorkerPool pool("test");
  std::vector<int> order;
  auto task = [&]() -> QCoro::Task<std::string> {
    auto first = pool.run([&] { order.push_back(1); });
    auto second = pool.run([&] { order.push_back(2); });
    co_await std::move(first);
    co_await std::move(second);
    try {
      co_await pool.run([]() -> int { throw std::runtime_error("trace failed"); });
    } catch (const std::runtime_error& error) {
      co_return error.what();
    }
    co_return "no error";
  };
  EXPECT_EQ(runToEnd(task()), "trace failed");
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Work that has already ended when it is awaited is still taken up from the event loop, not
// inside the call that started it: that caller sees it under way whatever the worker's speed.
TEST(WorkerPool, AnEndedJobIsTakenUpFromTheEventLoop) {
  std::optional<int> ready;
  auto awaitReady = [&]() -> QCoro::Task<void> {
    ready = co_await outcomeOf(QtFuture::makeReadyFuture(5));
  };
  auto readyTask = awaitReady();
  EXPECT_FALSE(ready);
  QCoreApplication::processEvents();
  EXPECT_EQ(ready, 5);

  WorkerPool pool("test");
  bool ended = false;
  auto job = [&]() -> QCoro::Task<void> {
    co_await pool.run([] {});
    ended = true;
  };
  auto jobTask = job();
  pool.waitForDone();
  EXPECT_FALSE(ended);
  runToEnd(std::move(jobTask));
  EXPECT_TRUE(ended);
}

// A worker's result reaches the awaiting coroutine moved, never copied: an opened layout's
// image texts would otherwise be copied byte by byte on the window's thread.
TEST(WorkerPool, HandsItsResultBackWithoutCopyingIt) {
  struct Counted {
    std::string text;
    int* copies = nullptr;
    Counted(std::string held, int* counter) : text(std::move(held)), copies(counter) {}
    Counted(const Counted& other) : text(other.text), copies(other.copies) { ++*copies; }
    Counted(Counted&&) noexcept = default;
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) noexcept = default;
  };
  int copies = 0;
  const char* madeAt = nullptr;
  WorkerPool pool("test");
  auto task = [&]() -> QCoro::Task<const char*> {
    Counted handed = co_await pool.run([&] {
      Counted made(std::string(1 << 20, 'A'), &copies);
      madeAt = made.text.data();
      return made;
    });
    co_return handed.text.data();
  };
  EXPECT_EQ(runToEnd(task()), madeAt);
  EXPECT_EQ(copies, 0);
}

TEST(Clock, SleepsInVirtualTime) {
  VirtualClock clock;
  std::vector<std::string> events;
  auto poller = [&]() -> QCoro::Task<void> {
    for (int i = 0; i < 3; ++i) {
      co_await clock.sleep(1s);
      events.push_back("poll " + std::to_string(i));
    }
  };
  auto task = poller();
  clock.advance(999ms);
  EXPECT_TRUE(events.empty());
  clock.advance(1ms);
  EXPECT_EQ(events.size(), 1u);
  clock.advance(5s);
  EXPECT_EQ(events.size(), 3u);
  EXPECT_TRUE(task.isReady());
}

TEST(Clock, CancelWakesASleepEarlyButNotInsideCancel) {
  VirtualClock clock;
  CancelToken token;
  std::optional<bool> finished;
  auto sleeper = [&]() -> QCoro::Task<void> { finished = co_await clock.sleep(2s, token); };
  auto task = sleeper();
  clock.advance(500ms);
  token.cancel();
  EXPECT_FALSE(finished);  // resumes from the clock, after cancel() returned
  clock.settle();
  EXPECT_EQ(finished, false);
  EXPECT_EQ(clock.pendingTimers(), 0u);

  std::optional<bool> already;
  auto late = [&]() -> QCoro::Task<void> { already = co_await clock.sleep(1s, token); };
  auto lateTask = late();
  EXPECT_EQ(already, false);  // a cancelled token does not sleep at all
}

// An object's own sleep ends as the object goes, with no clock left to run: the coroutine, and
// the ones awaiting it, finish rather than staying suspended, and see the object gone.
TEST(Clock, ASleepOfAnObjectsOwnEndsAsTheObjectGoes) {
  VirtualClock clock;
  auto owner = std::make_unique<QObject>();
  std::optional<bool> whole;
  bool ownerSeenGone = false;
  auto sleeper = [&](QPointer<QObject> self) -> QCoro::Task<void> {
    whole = co_await clock.sleep(10s, *self);
    ownerSeenGone = self.isNull();
  };
  auto outer = [&]() -> QCoro::Task<void> { co_await sleeper(owner.get()); };
  auto task = outer();
  clock.advance(1s);
  EXPECT_FALSE(whole);
  owner.reset();
  EXPECT_EQ(whole, false);
  EXPECT_TRUE(ownerSeenGone);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(clock.pendingTimers(), 0u);

  // Its owner still there, the sleep runs its course as any other.
  owner = std::make_unique<QObject>();
  auto kept = sleeper(owner.get());
  clock.advance(10s);
  EXPECT_EQ(whole, true);
  owner.reset();
  EXPECT_TRUE(kept.isReady());
}

TEST(Clock, SystemClockSleepsForReal) {
  auto task = []() -> QCoro::Task<bool> {
    const auto start = Clock::system().now();
    const bool whole = co_await Clock::system().sleep(20ms);
    co_return whole&& Clock::system().now() - start >= 20ms;
  };
  EXPECT_TRUE(runToEnd(task()));
}

}  // namespace
}  // namespace glimra

namespace glimra {
namespace {

// A lambda with captures handed to a coroutine inside a co_await must be destroyed once.
// Some compilers destroy such temporaries twice; this catches a build with one of them.
TEST(WorkerPool, CapturedValuesSurviveTheAwait) {
  WorkerPool pool("test");
  const auto value = std::make_shared<int>(7);
  auto add = [&](int n) -> QCoro::Task<int> {
    co_return co_await pool.run([value, n] { return *value + n; });
  };
  for (int i = 0; i < 20; ++i) EXPECT_EQ(runToEnd(add(i)), 7 + i);
  // The worker drops its copy of the job just after handing back the result.
  pool.waitForDone();
  EXPECT_EQ(value.use_count(), 1);
}

}  // namespace
}  // namespace glimra
