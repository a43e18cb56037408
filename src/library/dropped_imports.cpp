/*
 * Counts running imports through tickets that share one counter, and ends those under way through
 * a common cancel token.
 */
#include "library/dropped_imports.h"

#include <utility>

namespace glimra {

DroppedImports::Ticket::Ticket(std::shared_ptr<int> count, CancelToken stop)
    : count_(std::move(count)), stop_(std::move(stop)) {
  ++*count_;
}

DroppedImports::Ticket::~Ticket() {
  --*count_;
}

void DroppedImports::stop() {
  // Replacing the token leaves tickets begun later unaffected by this cancellation.
  std::exchange(stop_, CancelToken()).cancel();
}

}  // namespace glimra
