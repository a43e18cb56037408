/*
 * Runs queued edits one at a time through a single coroutine. add appends an edit and starts drain
 * only when running_ is false; drain takes edits from the front until none is left, then clears
 * the flag.
 */
#include "state/cut_edit_queue.h"

#include <QPointer>
#include <exception>
#include <optional>
#include <utility>

namespace glimra {

CutEditQueue::CutEditQueue(QObject* parent) : QObject(parent) {}

void CutEditQueue::add(std::shared_ptr<PendingEdit> pending, Edit edit) {
  waiting_.emplace_back(std::move(pending), std::move(edit));
  if (running_) return;
  running_ = true;
  drain(this);
}

// The guarded pointer is tested again after each wait and each signal, since the queue may be
// destroyed during either.
QCoro::Task<void> CutEditQueue::drain(QPointer<CutEditQueue> self) {
  while (self && !self->waiting_.empty()) {
    // Taken out before the wait, because add may append to waiting_ while the edit is suspended.
    auto [pending, edit] = std::move(self->waiting_.front());
    self->waiting_.pop_front();
    if (pending->isGivenUp()) continue;
    std::optional<QString> failure;
    try {
      co_await edit(*pending);
    } catch (const std::exception& error) {
      failure = QString::fromUtf8(error.what());
    } catch (...) {
      failure = QString();
    }
    // A failure is told once the edit is gone, its waiting step with it.
    const QString name = pending->actionName();
    pending.reset();
    if (failure && self) emit self->failed(name, *failure);
  }
  if (!self) co_return;
  self->running_ = false;
}

}  // namespace glimra
