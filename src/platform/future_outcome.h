#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>

namespace glimra {

// `co_await outcomeOf(future)` resumes the awaiting coroutine from its own thread's event
// loop once the future has ended, even when it had ended before the co_await: never inside
// the call that started the work. What follows the co_await (taking up a failed save, say)
// then runs at one kind of moment however fast the worker was, and the caller always
// returns with the work still under way.
template <class T>
class FutureOutcome {
 public:
  explicit FutureOutcome(QFuture<T> future) : future_(std::move(future)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    watcher_ = std::make_unique<QFutureWatcher<T>>();
    QFutureWatcher<T>* const watcher = watcher_.get();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, awaiting] {
      // The coroutine may end, and its frame with this awaiter go, inside resume(): the
      // watcher that is emitting is let go later.
      watcher_.release()->deleteLater();
      awaiting.resume();
    });
    // A future that has already ended is reported by an event, not at once.
    watcher->setFuture(future_);
  }

  T await_resume() {
    if constexpr (std::is_void_v<T>) {
      future_.waitForFinished();  // throws again what the work threw
    } else {
      return future_.result();
    }
  }

 private:
  QFuture<T> future_;
  // Lives in the waiting coroutine's frame: a frame destroyed while it waits takes the
  // watcher, and with it the resumption, along.
  std::unique_ptr<QFutureWatcher<T>> watcher_;
};

template <class T>
FutureOutcome<T> outcomeOf(QFuture<T> future) {
  return FutureOutcome<T>(std::move(future));
}

}  // namespace glimra
