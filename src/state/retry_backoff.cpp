/*
 * Doubles the delay while one failure reason repeats, up to a cap.
 */
#include "state/retry_backoff.h"

#include <algorithm>

namespace glimra {

RetryBackoff::RetryBackoff(Clock::Duration first, Clock::Duration longest)
    : first_(first), longest_(longest), delay_(first) {}

bool RetryBackoff::failed(const std::string& reason) {
  // An empty reason_ differs from every string, so the first failure counts as new.
  const bool isNew = reason_ != reason;
  // With first 2 s and longest 10 s, one repeated reason gives 2, 4, 8, 10, 10.
  delay_ = isNew ? first_ : std::min(delay_ * 2, longest_);
  reason_ = reason;
  return isNew;
}

void RetryBackoff::succeeded() {
  delay_ = first_;
  reason_.reset();
}

}  // namespace glimra
