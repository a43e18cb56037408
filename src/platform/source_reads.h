#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QPromise>
#include <QScopeGuard>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/app_pools.h"
#include "platform/clock.h"
#include "platform/worker_pool.h"

namespace glimra {

// The reads of one source of the user's files: the photos of one drop, of one folder, of one
// choice in a panel. A share that stops answering holds every read of it that has begun, each on
// a thread of the reads of the user's files, for as long as it likes. So a source reads only a
// few files at once, and its other reads wait their turn here rather than in that pool's queue,
// where they would take the threads that another source's reads (a local photo dropped next, a
// layout being opened) need. A read that does not answer for a while gives its turn on: it
// holds its own file only, and the rest of the source goes on. Shared by all that reads for the
// source; used on the main thread.
class SourceReads : public std::enable_shared_from_this<SourceReads> {
 public:
  // How many files of one source are read at once: enough to keep a local disk busy ahead of the
  // import's workers, few enough that a stalled share leaves the pool's threads to the others.
  static constexpr int kReadsAtOnce = 4;
  // How long a read goes without answering before it is taken for stalled: longer than a photo
  // takes from a slow share, short enough that the reads after it hardly wait.
  static constexpr Clock::Duration kStalledAfter = std::chrono::seconds(3);
  // How many stalled reads of one source give their turns on: each holds a thread for as long as
  // it stalls, so a share that answers nothing at all holds a bounded number of them. Past this,
  // a stalled read keeps its turn.
  static constexpr int kStalledAtMost = 64;

  // A source is shared by all that reads for it, and held by each read under way. `clock` times
  // the reads that stall; it outlives the source.
  static std::shared_ptr<SourceReads> make(Clock& clock) {
    return std::make_shared<SourceReads>(Made{}, clock);
  }

 private:
  struct Made {};

 public:
  SourceReads(Made, Clock& clock) : clock_(clock) {}

  SourceReads(const SourceReads&) = delete;
  SourceReads& operator=(const SourceReads&) = delete;

  // Runs `job` among the reads of the user's files once this source has a turn free, and gives
  // what it read; nothing when `wanted`, asked as the turn comes, says the work the read was for
  // has been given up meanwhile: a read no one wants takes no thread. `stalled`, when given, is
  // told once when the read has not answered for kStalledAfter. An exception `job` throws is
  // thrown again here.
  template <class Job>
  QCoro::Task<std::optional<std::invoke_result_t<Job>>> read(Job job,
                                                             std::function<bool()> wanted = {},
                                                             std::function<void()> stalled = {}) {
    const std::shared_ptr<SourceReads> self = shared_from_this();
    co_await self->turn();
    if (wanted && !wanted()) {
      self->leave();
      co_return std::nullopt;
    }
    const std::shared_ptr<Under> under = self->watch(std::move(stalled));
    const auto end = qScopeGuard([&self, &under] { self->end(*under); });
    co_return co_await runOn(userFileReadPool(), std::move(job));
  }

  // The reads that hold a turn, those waiting for one, and those that stalled and gave theirs on.
  int reading() const { return reading_; }
  int waiting() const { return static_cast<int>(waiting_.size()); }
  int stalled() const { return stalled_; }

 private:
  // A read under way, shared with the clock's look at whether it stalled.
  struct Under {
    bool ended = false;
    // It stalled and gave its turn, and its thread of the pool, on.
    bool gaveTurnOn = false;
  };

  // Resumes once one of the source's turns is this read's.
  QCoro::Task<void> turn();
  // Hands the turn of a read that ended to the read that has waited longest.
  void leave();
  // Looks at the read begun now once it has had kStalledAfter to answer.
  std::shared_ptr<Under> watch(std::function<void()> stalled);
  // The read answered (or was given up): its turn goes back, unless it gave it on as it stalled.
  void end(Under& under);

  Clock& clock_;
  int reading_ = 0;
  int stalled_ = 0;
  std::deque<std::shared_ptr<QPromise<void>>> waiting_;
};

}  // namespace glimra
