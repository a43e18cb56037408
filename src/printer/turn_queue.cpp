/*
 * Lets one coroutine at a time hold a turn and queues the others in order of arrival. Destroying a
 * Turn hands it on; busy stays true meanwhile, so a newcomer cannot slip in ahead.
 */
#include "printer/turn_queue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace glimra {

bool TurnQueue::isBusy() const {
  return state_->busy;
}

void TurnQueue::handOn(const std::shared_ptr<State>& state) {
  while (!state->waiting.empty()) {
    const auto next = state->waiting.front();
    state->waiting.pop_front();
    if (!next->handle) continue;
    // Resumed from the event loop, so the holder that let go finishes first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state, next] {
          // The waiter may be destroyed after this call was posted, which clears its handle. The
          // turn then moves to the next waiter, or the queue would stay busy forever.
          if (next->handle) {
            std::exchange(next->handle, nullptr).resume();
          } else {
            handOn(state);
          }
        },
        Qt::QueuedConnection);
    return;
  }
  state->busy = false;
}

TurnQueue::Turn::~Turn() {
  if (state_) handOn(state_);
}

TurnQueue::Awaiter::~Awaiter() {
  if (waiter_) waiter_->handle = nullptr;
}

bool TurnQueue::Awaiter::await_ready() {
  if (state_->busy) return false;
  state_->busy = true;
  return true;
}

void TurnQueue::Awaiter::await_suspend(std::coroutine_handle<> handle) {
  waiter_ = std::make_shared<Waiter>(Waiter{handle});
  state_->waiting.push_back(waiter_);
}

TurnQueue::Turn TurnQueue::Awaiter::await_resume() {
  waiter_.reset();
  return Turn(state_);
}

}  // namespace glimra
