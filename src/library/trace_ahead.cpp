/*
 * Each trace moves from running_, in start order, to finished_, keyed by file, and take() removes
 * it from there, so one trace is handed out once.
 */
#include "library/trace_ahead.h"

#include "geometry/auto_tracer.h"
#include "library/library_manager.h"

namespace glimra {

QCoro::Task<void> TraceAhead::start(QString file) {
  while (running_.size() >= kLookahead) co_await finishOldest();
  running_.emplace_back(
      file, AutoTracer::shared().run([file] { return LibraryManager::standardImageTrace(file); }));
}

QCoro::Task<void> TraceAhead::finishOldest() {
  auto [file, trace] = std::move(running_.front());
  // Popped before the wait, so another coroutine that runs meanwhile does not pick up the
  // moved-from task.
  running_.pop_front();
  finished_.insert_or_assign(file, co_await std::move(trace));
}

QCoro::Task<std::optional<CutPath>> TraceAhead::take(QString file) {
  for (;;) {
    if (const auto found = finished_.find(file); found != finished_.end()) {
      CutPath path = std::move(found->second);
      finished_.erase(found);
      co_return path;
    }
    const bool pending = std::any_of(running_.begin(), running_.end(),
                                     [&](const auto& entry) { return entry.first == file; });
    if (!pending) co_return std::nullopt;
    // Traces started earlier finish first and stay in finished_ for their own take().
    co_await finishOldest();
  }
}

}  // namespace glimra
