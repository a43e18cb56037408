#pragma once

// What the probes that run the real main window in a process of their own share: the
// application's clock kept level with the real one, and waits on the event loop.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <functional>

#include "support/virtual_clock.h"

namespace glimra {

inline double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The application's clock kept level with the real one, as it is outside tests.
class FollowingClock {
 public:
  explicit FollowingClock(testing::VirtualClock& clock) : clock_(clock) {
    real_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { catchUp(); });
    timer_.start(2);
  }

 private:
  void catchUp() {
    if (inside_) return;
    inside_ = true;
    const auto due = std::chrono::milliseconds(real_.elapsed());
    if (due > moved_) {
      clock_.advance(due - moved_);
      moved_ = due;
    }
    inside_ = false;
  }

  testing::VirtualClock& clock_;
  QElapsedTimer real_;
  QTimer timer_;
  std::chrono::milliseconds moved_{0};
  bool inside_ = false;
};

// Runs the event loop, sleeping between events as the application's does, until `done` holds
// (checked every millisecond) or `limitMs` of real time have passed.
inline bool waitFor(const std::function<bool()>& done, int limitMs) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(1);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

inline void waitMs(int ms) {
  waitFor([] { return false; }, ms);
}

}  // namespace glimra
