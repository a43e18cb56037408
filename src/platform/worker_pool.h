#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/bulk_work_pool.h"
#include "platform/future_outcome.h"

namespace glimra {

// Runs `fn` on a thread of `pool`; the awaiting coroutine resumes from its own thread's event
// loop with fn's result, moved there and never copied, and an exception thrown by fn is thrown
// again at the co_await.
template <class Fn>
QCoro::Task<std::invoke_result_t<Fn>> runOn(QThreadPool& pool, Fn fn) {
  using Result = std::invoke_result_t<Fn>;
  if constexpr (std::is_void_v<Result>) {
    std::exception_ptr error =
        co_await outcomeOf(QtConcurrent::run(&pool, [fn = std::move(fn)]() mutable {
          try {
            fn();
            return std::exception_ptr();
          } catch (...) {
            return std::current_exception();
          }
        }));
    if (error) std::rethrow_exception(error);
  } else {
    auto outcome = co_await takenOutcomeOf(QtConcurrent::run(&pool, [fn = std::move(fn)]() mutable {
      std::pair<std::optional<Result>, std::exception_ptr> result;
      try {
        result.first.emplace(fn());
      } catch (...) {
        result.second = std::current_exception();
      }
      return result;
    }));
    if (outcome.second) std::rethrow_exception(outcome.second);
    co_return std::move(*outcome.first);
  }
}

// runOn at background weight (see lowerThreadToBackgroundWeight): for work nobody waits for, on
// a pool whose every job is such work, as a thread once lowered stays so.
template <class Fn>
QCoro::Task<std::invoke_result_t<Fn>> runInBackground(QThreadPool& pool, Fn fn) {
  return runOn(pool, [fn = std::move(fn)]() mutable {
    lowerThreadToBackgroundWeight();
    return fn();
  });
}

// A serialised worker: one thread that runs one job at a time, in order. A coroutine on
// the main thread does `co_await pool.run(fn)` and resumes on the main thread with fn's
// result; an exception thrown by fn is thrown again at the co_await.
class WorkerPool {
 public:
  // Background work (a library of photos read or written for seconds) runs at a lower
  // scheduling weight than the window's thread: see lowerThreadToBackgroundWeight.
  enum class Weight { normal, background };

  explicit WorkerPool(const QString& name, Weight weight = Weight::normal) : weight_(weight) {
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(name);
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() { pool_.waitForDone(); }

  template <class Fn>
  QCoro::Task<std::invoke_result_t<Fn>> run(Fn fn) {
    if (weight_ == Weight::normal) return runOn(pool_, std::move(fn));
    return runInBackground(pool_, std::move(fn));
  }

  void waitForDone() { pool_.waitForDone(); }

 private:
  Weight weight_;
  QThreadPool pool_;
};

}  // namespace glimra
