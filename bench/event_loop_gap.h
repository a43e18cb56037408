#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>

namespace glimra {

// The longest time the main thread's event loop went without turning while the probe lived:
// a precise 1 ms timer notes each firing, and the gap is the longest span between two.
//
// On a loaded machine the wall-clock gap also holds the time the thread waited for a core;
// the busy gap is the main thread's own CPU time between two firings, which is what the
// application's work costs the window whatever the load.
class EventLoopGapProbe {
 public:
  EventLoopGapProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
    clock_.start();
    lastCpu_ = threadCpuNanoseconds();
    timer_.start(1);
  }

  // The longest gap so far, in milliseconds, counting the time since the last firing.
  double longestGapMilliseconds() {
    note();
    return static_cast<double>(longest_) / 1e6;
  }
  // The most CPU time the main thread spent between two firings, in milliseconds.
  double longestBusyMilliseconds() {
    note();
    return static_cast<double>(longestBusy_) / 1e6;
  }

 private:
  static qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }

  void note() {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
    const qint64 cpu = threadCpuNanoseconds();
    longestBusy_ = std::max(longestBusy_, cpu - lastCpu_);
    lastCpu_ = cpu;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
  qint64 lastCpu_ = 0;
  qint64 longestBusy_ = 0;
};

// Runs the event loop, sleeping between events as the application's does, until `done`
// holds (checked every millisecond).
inline void runEventLoopUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start();
  if (!done()) loop.exec();
  QCoreApplication::processEvents();  // the tick after the last work
}

}  // namespace glimra
