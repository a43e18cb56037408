#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace glimra {

// The longest time the main thread's event loop went without turning while the probe lived:
// a precise 1 ms timer notes each firing, and the gap is the longest span between two.
class EventLoopGapProbe {
 public:
  EventLoopGapProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
    clock_.start();
    timer_.start(1);
  }

  // The longest gap so far, in milliseconds, counting the time since the last firing.
  double longestGapMilliseconds() {
    note();
    return static_cast<double>(longest_) / 1e6;
  }

 private:
  void note() {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

}  // namespace glimra
