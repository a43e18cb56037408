#include "state/cut_edit_queue.h"

#include <qcoro/qcorotimer.h>
#include <QPointer>
#include <chrono>
#include <utility>

namespace glimra {

CutEditQueue::CutEditQueue(QObject* parent) : QObject(parent) {}

void CutEditQueue::add(Edit edit) {
  waiting_.push_back(std::move(edit));
  if (running_) return;
  running_ = true;
  drain(this);
}

QCoro::Task<void> CutEditQueue::drain(QPointer<CutEditQueue> self) {
  while (self && !self->waiting_.empty()) {
    const Edit edit = std::move(self->waiting_.front());
    self->waiting_.pop_front();
    co_await edit();
  }
  if (!self) co_return;
  self->running_ = false;
  emit self->settled();
}

QCoro::Task<void> CutEditQueue::gesturesClosed(QPointer<UndoManager> undoManager) {
  // The manager tells nobody when a group closes; a gesture lasts as long as a hand holds it,
  // so looking again a few times a second costs nothing worth a signal.
  while (undoManager && undoManager->groupingLevel() > 0) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
  }
}

}  // namespace glimra
