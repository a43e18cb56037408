#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"

namespace glimra {

// How long to wait before trying again something that keeps failing for the same reason:
// `first` after a new reason, then twice the wait before each time the same reason comes
// back, up to `longest`. A success starts again from the beginning.
class RetryBackoff {
 public:
  RetryBackoff(Clock::Duration first, Clock::Duration longest);

  // Counts a failed attempt; true when its reason is not the one of the failure before.
  bool failed(const std::string& reason);
  void succeeded();

  // The wait before the next attempt.
  Clock::Duration delay() const { return delay_; }

 private:
  Clock::Duration first_;
  Clock::Duration longest_;
  Clock::Duration delay_;
  std::optional<std::string> reason_;
};

}  // namespace glimra
