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

std::shared_ptr<SourceReads::Under> SourceReads::watch(std::function<void()> stalled) {
  auto under = std::make_shared<Under>();
  // The look is not called off when the read answers: the read may end after whoever made the
  // clock has gone (a test's), and a look at a read that ended does nothing.
  clock_.schedule(kStalledAfter, [source = weak_from_this(), read = std::weak_ptr<Under>(under),
                                  stalled = std::move(stalled)] {
    const std::shared_ptr<Under> under = read.lock();
    const std::shared_ptr<SourceReads> self = source.lock();
    if (!under || under->ended || !self) return;
    if (self->stalled_ < kStalledAtMost) {
      under->gaveTurnOn = true;
      ++self->stalled_;
      // Its thread of the pool no longer counts either, or enough stalled reads of every source
      // together would take all of them.
      userFileReadPool().releaseThread();
      self->leave();
    }
    if (stalled) stalled();
  });
  return under;
}

void SourceReads::end(Under& under) {
  under.ended = true;
  if (!under.gaveTurnOn) {
    leave();
    return;
  }
  --stalled_;
  userFileReadPool().reserveThread();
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
