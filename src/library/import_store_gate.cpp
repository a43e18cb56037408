/*
 * One mutex guards the closed flag, the work under way and the number of nested holds. Closing
 * wins over holding in enter(). Either closing or the last release finishes the promise shared by
 * all waiters.
 */
#include "library/import_store_gate.h"

#include <QFuture>

namespace glimra {

ImportStoreGate::Entry ImportStoreGate::enter() {
  const std::lock_guard lock(mutex_);
  if (closed_) return Entry::closed;
  if (holds_ > 0) return Entry::held;
  ++underWay_;
  return Entry::entered;
}

void ImportStoreGate::leave() {
  const std::lock_guard lock(mutex_);
  --underWay_;
}

void ImportStoreGate::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  finishHoldLocked();
}

bool ImportStoreGate::isClosed() const {
  const std::lock_guard lock(mutex_);
  return closed_;
}

void ImportStoreGate::holdStores() {
  const std::lock_guard lock(mutex_);
  // Later holds keep the first promise, whose future may already be handed out. Holds are counted
  // even on a closed gate, to match their releases.
  if (holds_++ > 0 || closed_) return;
  held_ = std::make_shared<QPromise<void>>();
  held_->start();
}

void ImportStoreGate::letStoresGo() {
  const std::lock_guard lock(mutex_);
  if (holds_ == 0 || --holds_ > 0) return;
  finishHoldLocked();
}

void ImportStoreGate::finishHoldLocked() {
  if (held_) held_->finish();
  held_.reset();
}

QFuture<void> ImportStoreGate::whenLetGo() const {
  const std::lock_guard lock(mutex_);
  if (held_) return held_->future();
  return QtFuture::makeReadyFuture();
}

int ImportStoreGate::underWay() const {
  const std::lock_guard lock(mutex_);
  return underWay_;
}

}  // namespace glimra
