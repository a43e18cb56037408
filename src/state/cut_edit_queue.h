#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/undo_manager.h"
#include "platform/worker_pool.h"
#include "state/pending_edit.h"

class QThreadPool;

namespace glimra {

// Edits that must resolve cuts before they land (a typed size measured on the cut, a packing
// of the sheet): each resolves off the window's thread and lands there as its one undo step,
// one after another in the order they were given. A later edit so works from what the earlier
// one left, and nothing given meanwhile is dropped. Each is its document's change while it waits
// (PendingEdit): an edit undone meanwhile is skipped.
class CutEditQueue : public QObject {
  Q_OBJECT

 public:
  using Edit = std::function<QCoro::Task<void>(PendingEdit& pending)>;

  explicit CutEditQueue(QObject* parent = nullptr);

  // Starts `edit` once every edit given before it has ended: at once when none waits. An edit
  // that resolves without a pool lands before this returns. An edit that fails (throws) ends
  // with `failed`, and the next goes on.
  void add(std::shared_ptr<PendingEdit> pending, Edit edit);
  // Some edit has not ended yet.
  bool isBusy() const { return running_; }

 signals:
  // The edit named `actionName` could not be done, for `reason`; it changed nothing.
  void failed(const QString& actionName, const QString& reason);

 private:
  static QCoro::Task<void> drain(QPointer<CutEditQueue> self);

  std::deque<std::pair<std::shared_ptr<PendingEdit>, Edit>> waiting_;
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
