#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <type_traits>

#include "platform/undo_manager.h"
#include "platform/worker_pool.h"

class QThreadPool;

namespace glimra {

// Edits that must resolve cuts before they land (a typed size measured on the cut, a packing
// of the sheet): each resolves off the window's thread and lands there as its one undo step,
// one after another in the order they were given. A later edit so works from what the earlier
// one left, and nothing given meanwhile is dropped.
class CutEditQueue : public QObject {
  Q_OBJECT

 public:
  using Edit = std::function<QCoro::Task<void>()>;

  explicit CutEditQueue(QObject* parent = nullptr);

  // Starts `edit` once every edit given before it has landed: at once when none waits. An edit
  // that resolves without a pool lands before this returns.
  void add(Edit edit);
  // Some edit has not landed yet.
  bool isBusy() const { return running_; }

  // Resumes once no group is open on `undoManager` (a slider still dragged), so that an edit
  // landing after it makes a step of its own rather than folding into the gesture's; at once
  // when none is open or there is no manager.
  static QCoro::Task<void> gesturesClosed(QPointer<UndoManager> undoManager);

 signals:
  // The last edit given has landed (or found nothing left to land on).
  void settled();

 private:
  static QCoro::Task<void> drain(QPointer<CutEditQueue> self);

  std::deque<Edit> waiting_;
  bool running_ = false;
};

// Runs `fn` on `pool` and resumes on the caller's thread with its result; without a pool, runs
// it at once, for callers (tests, pictures drawn off the window) that may wait.
template <class Fn>
QCoro::Task<std::invoke_result_t<Fn>> resolvedOn(QThreadPool* pool, Fn fn) {
  if (!pool) co_return fn();
  co_return co_await runOn(*pool, std::move(fn));
}

}  // namespace glimra
