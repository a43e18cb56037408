#pragma once

#include <utility>

#include "platform/clock.h"

namespace glimra {

// A timer of a Clock that is stopped when the scope that set it ends, so a time limit never
// outlives the wait it guards.
class ScopedTimer {
 public:
  ScopedTimer(Clock& clock, Clock::TimerId id) : clock_(&clock), id_(id) {}
  ScopedTimer(ScopedTimer&& other) noexcept
      : clock_(other.clock_), id_(std::exchange(other.id_, 0)) {}
  ScopedTimer& operator=(ScopedTimer&&) = delete;
  ~ScopedTimer() {
    if (id_ != 0) clock_->stop(id_);
  }

 private:
  Clock* clock_;
  Clock::TimerId id_;
};

}  // namespace glimra
