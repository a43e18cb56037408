#include "ui/mainwindow/progress_frame_clock.h"

#include <chrono>

namespace glimra {

ProgressFrameClock::ProgressFrameClock(Clock& clock, Clock::Duration interval, QObject* parent)
    : QObject(parent), clock_(clock), interval_(interval) {}

ProgressFrameClock::~ProgressFrameClock() {
  stop();
}

double ProgressFrameClock::seconds() const {
  return std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
}

void ProgressFrameClock::start() {
  if (timer_) return;
  scheduleNext();
}

void ProgressFrameClock::stop() {
  if (!timer_) return;
  clock_.stop(*timer_);
  timer_.reset();
}

void ProgressFrameClock::scheduleNext() {
  timer_ = clock_.schedule(interval_, [this] {
    // Scheduled before announcing, so a view that stops the clock during the frame wins.
    scheduleNext();
    emit frame();
  });
}

}  // namespace glimra
