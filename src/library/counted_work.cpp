/*
 * Counts running work through tickets that share one counter, and ends all those under way through
 * the cancel token they were given.
 */
#include "library/counted_work.h"

#include <utility>

namespace glimra {

CountedWork::Ticket::Ticket(std::shared_ptr<int> count, CancelToken stop)
    : count_(std::move(count)), stop_(std::move(stop)) {
  ++*count_;
}

CountedWork::Ticket::~Ticket() {
  --*count_;
}

void CountedWork::stop() {
  // A fresh token takes the old one's place, so only tickets begun before this call see the
  // cancellation.
  std::exchange(stop_, CancelToken()).cancel();
}

}  // namespace glimra
