#include "platform/source_reads.h"

#include <algorithm>

#include "platform/future_outcome.h"

namespace glimra {

QCoro::Task<void> SourceReads::turn() {
  if (reading_ < kReadsAtOnce) {
    ++reading_;
    co_return;
  }
  const auto granted = std::make_shared<QPromise<void>>();
  granted->start();
  waiting_.push_back(granted);
  // A read whose coroutine goes while it waits gives up its place in the queue, or the turn it
  // was handed and never took, so that no turn is lost with it.
  bool resumed = false;
  const auto place = qScopeGuard([this, granted, &resumed] {
    if (resumed) return;
    if (granted->future().isFinished()) {
      leave();
      return;
    }
    std::erase(waiting_, granted);
  });
  co_await outcomeOf(granted->future());
  resumed = true;
}

void SourceReads::leave() {
  if (waiting_.empty()) {
    --reading_;
    return;
  }
  // The turn passes straight on, so a read that waited is never overtaken by one begun later.
  const std::shared_ptr<QPromise<void>> next = waiting_.front();
  waiting_.pop_front();
  next->finish();
}

}  // namespace glimra
