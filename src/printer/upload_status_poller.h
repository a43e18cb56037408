#pragma once

#include <optional>

#include "platform/clock.h"

namespace glimra {

// Gates the status heartbeat during a job's uploads to once every 5 s; the first report of
// the job always polls, and the gate spans both files.
class UploadStatusPoller {
 public:
  static constexpr Clock::Duration interval = std::chrono::seconds(5);

  bool shouldPoll(Clock::TimePoint now);

 private:
  std::optional<Clock::TimePoint> lastPoll_;
};

}  // namespace glimra
