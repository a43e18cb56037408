/*
 * A refused poll leaves the stored time alone, so refusals never postpone the next one.
 */
#include "printer/upload_status_poller.h"

namespace glimra {

bool UploadStatusPoller::shouldPoll(Clock::TimePoint now) {
  if (lastPoll_ && now - *lastPoll_ < interval) return false;
  lastPoll_ = now;
  return true;
}

}  // namespace glimra
