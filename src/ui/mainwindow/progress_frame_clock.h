#pragma once

#include <QObject>
#include <optional>

#include "platform/clock.h"

namespace glimra {

// The one frame timer of the print progress views. While running it announces a frame
// every `interval` on the injectable clock; each animated view reads the time from it and
// repaints only the part that moved. The host runs it while the sheet is on screen.
class ProgressFrameClock : public QObject {
  Q_OBJECT

 public:
  explicit ProgressFrameClock(Clock& clock, Clock::Duration interval = Clock::Duration(16),
                              QObject* parent = nullptr);
  ~ProgressFrameClock() override;

  Clock& clock() const { return clock_; }
  // Seconds on the clock's own scale: every view on screen moves in step with the others.
  double seconds() const;
  Clock::TimePoint now() const { return clock_.now(); }

  // Takes effect from the next frame.
  void setInterval(Clock::Duration interval) { interval_ = interval; }
  Clock::Duration interval() const { return interval_; }

  void start();
  void stop();
  bool isRunning() const { return timer_.has_value(); }

 signals:
  void frame();

 private:
  void scheduleNext();

  Clock& clock_;
  Clock::Duration interval_;
  std::optional<Clock::TimerId> timer_;
};

}  // namespace glimra
