#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QPromise>
#include <QScopeGuard>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/app_pools.h"
#include "platform/worker_pool.h"

namespace glimra {

// The reads of one source of the user's files: the photos of one drop, of one folder, of one
// choice in a panel. A share that stops answering holds every read of it that has begun, each on
// a thread of the reads of the user's files, for as long as it likes. So a source reads only a
// few files at once, and its other reads wait their turn here rather than in that pool's queue,
// where they would take the threads that another source's reads (a local photo dropped next, a
// layout being opened) need. Shared by all that reads for the source; used on the main thread.
class SourceReads : public std::enable_shared_from_this<SourceReads> {
 public:
  // How many files of one source are read at once: enough to keep a local disk busy ahead of the
  // import's workers, few enough that a stalled share leaves the pool's threads to the others.
  static constexpr int kReadsAtOnce = 4;

  // A source is shared by all that reads for it, and held by each read under way.
  static std::shared_ptr<SourceReads> make() { return std::make_shared<SourceReads>(Made{}); }

 private:
  struct Made {};

 public:
  explicit SourceReads(Made) {}

  SourceReads(const SourceReads&) = delete;
  SourceReads& operator=(const SourceReads&) = delete;

  // Runs `job` among the reads of the user's files once this source has a turn free, and gives
  // what it read; nothing when `wanted`, asked as the turn comes, says the work the read was for
  // has been given up meanwhile: a read no one wants takes no thread. An exception `job` throws
  // is thrown again here.
  template <class Job>
  QCoro::Task<std::optional<std::invoke_result_t<Job>>> read(Job job,
                                                             std::function<bool()> wanted = {}) {
    const std::shared_ptr<SourceReads> self = shared_from_this();
    co_await self->turn();
    const auto leave = qScopeGuard([&self] { self->leave(); });
    if (wanted && !wanted()) co_return std::nullopt;
    co_return co_await runOn(userFileReadPool(), std::move(job));
  }

  // The reads begun and not yet ended, and those waiting for a turn.
  int reading() const { return reading_; }
  int waiting() const { return static_cast<int>(waiting_.size()); }

 private:
  // Resumes once one of the source's turns is this read's.
  QCoro::Task<void> turn();
  // Hands the turn of a read that ended to the read that has waited longest.
  void leave();

  int reading_ = 0;
  std::deque<std::shared_ptr<QPromise<void>>> waiting_;
};

}  // namespace glimra
