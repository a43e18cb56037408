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
//
// What the awaiting coroutine gets is the future's result copied, since others may hold the
// same future and read it too; `co_await takenOutcomeOf(future)` moves it out instead, for a
// future no one else reads (a worker's result handed back: a layout's images are never copied
// on the thread that awaits them).
enum class FutureResult { copied, taken };

template <class T, FutureResult kResult = FutureResult::copied>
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
    } else if constexpr (kResult == FutureResult::taken) {
      // Qt moves the result out only when its move cannot throw, and copies it otherwise.
      static_assert(std::is_nothrow_move_constructible_v<T>,
                    "a result taken from a future must move without throwing");
      future_.waitForFinished();
      return future_.takeResult();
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

// The future's result is moved to the awaiting coroutine: for a future that only it holds.
template <class T>
FutureOutcome<T, FutureResult::taken> takenOutcomeOf(QFuture<T> future) {
  return FutureOutcome<T, FutureResult::taken>(std::move(future));
}

}  // namespace glimra
