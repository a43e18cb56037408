#include "library/import_lanes.h"

#include <QScopeGuard>
#include <algorithm>
#include <vector>

#include "library/library_manager.h"
#include "platform/app_pools.h"
#include "platform/future_outcome.h"
#include "platform/source_reads.h"
#include "platform/worker_pool.h"

namespace glimra {
namespace {

// Work on the library's disk tried until it meets the gate other than held: while the quit asks
// whether it goes on, the work waits for the answer and is tried again once the gate is let go,
// or given up (an empty `Made`) once the quit has gone on and closed it.
template <typename Made, typename Attempt>
QCoro::Task<Made> passGate(ImportStoreGate* gate, Attempt attempt) {
  Made made = co_await attempt();
  while (made.entry == ImportStoreGate::Entry::held && gate != nullptr) {
    co_await outcomeOf(gate->whenLetGo());
    if (gate->isClosed()) co_return Made{};
    made = co_await attempt();
  }
  co_return made;
}

}  // namespace

ImportLanes::ImportLanes(QStringList files, bool perfCut, Handlers handlers,
                         std::shared_ptr<ImportStoreGate> gate, std::shared_ptr<SourceReads> source)
    : files_(std::move(files)),
      perfCut_(perfCut),
      handlers_(std::move(handlers)),
      gate_(std::move(gate)),
      source_(std::move(source)) {}

bool ImportLanes::needsTrace(const Sticker& sticker) {
  if (!sticker.fileURL) return false;
  return !sticker.imageIsDrawing() || sticker.firstVisibleLayerIsUnitRectangle();
}

QCoro::Task<void> ImportLanes::run() {
  // A lane for every thread of the pool, and one for each read the source has at once: while
  // the pool stores and traces, the reads of the files after go on, and a read that takes a
  // while to be found stalled leaves the pool busy meanwhile.
  const auto count = std::min<qsizetype>(
      std::max(1, importPool().maxThreadCount()) + SourceReads::kReadsAtOnce, files_.size());
  // Tasks start at once, so the lanes run side by side while they are awaited in turn.
  std::vector<QCoro::Task<void>> lanes;
  for (qsizetype i = 0; i < count; ++i) lanes.push_back(lane());
  for (QCoro::Task<void>& running : lanes) co_await std::move(running);
  // Every lane has ended, so no file joins these any more.
  for (QCoro::Task<void>& waiting : waitingForReads_) co_await std::move(waiting);
}

QCoro::Task<void> ImportLanes::lane() {
  while (next_ < files_.size() && !handlers_.stop()) {
    const qsizetype index = next_++;
    auto laneFree = std::make_shared<QPromise<void>>();
    laneFree->start();
    QCoro::Task<void> file = importFile(index, laneFree);
    co_await outcomeOf(laneFree->future());
    if (!file.isReady()) waitingForReads_.push_back(std::move(file));
  }
}

QCoro::Task<void> ImportLanes::importFile(qsizetype index,
                                          std::shared_ptr<QPromise<void>> laneFree) {
  const auto freeLane = [laneFree] {
    if (!laneFree->future().isFinished()) laneFree->finish();
  };
  const auto done = qScopeGuard(freeLane);
  // What a file became once read: its sticker, and how it met the gate into the library.
  struct Stored {
    std::optional<Sticker> sticker;
    ImportStoreGate::Entry entry = ImportStoreGate::Entry::closed;
  };
  struct Traced {
    std::optional<CutPath> path;
    ImportStoreGate::Entry entry = ImportStoreGate::Entry::closed;
  };
  const QString file = files_[index];
  // Each read on a thread of its own, a few of the source's at a time: one that never returns
  // (a share that stopped answering) holds neither the imports of other sources nor the other
  // lanes' photos already read, and no photo stored meanwhile waits behind it for its outline.
  // Once it has not answered for a while, it holds neither its source's turn nor this lane.
  // A read whose turn comes once the import is stopped is not begun.
  const auto readFile = [file, begins = handlers_.readBegins] {
    if (begins) begins(file);
    return LibraryManager::readImageFile(file);
  };
  const auto wanted = [this] { return !handlers_.stop(); };
  bool stalled = false;
  const auto stalling = [this, index, &stalled, &freeLane] {
    stalled = true;
    if (handlers_.waitingFor) handlers_.waitingFor(index, true);
    freeLane();
  };
  const LibraryManager::ReadImage read =
      (co_await source_->read(readFile, wanted, stalling)).value_or(LibraryManager::ReadImage{});
  if (stalled && handlers_.waitingFor) handlers_.waitingFor(index, false);
  if (read.refusal && handlers_.refused) handlers_.refused(index, *read.refusal);
  // Nothing of a file read for an import stopped meanwhile is stored.
  Stored stored;
  if (read.bytes && !handlers_.stop()) {
    stored = co_await passGate<Stored>(gate_.get(), [&] {
      return runInBackground(
          importPool(), [file, bytes = *read.bytes, perfCut = perfCut_, gate = gate_] {
            Stored made;
            made.sticker = LibraryManager::makeSticker(file, bytes, perfCut, [&gate, &made] {
              made.entry = gate == nullptr ? ImportStoreGate::Entry::entered : gate->enter();
              return made.entry == ImportStoreGate::Entry::entered;
            });
            return made;
          });
    });
  }
  const bool trace = stored.sticker && needsTrace(*stored.sticker);
  const QString copy =
      stored.sticker ? QString::fromStdString(*stored.sticker->fileURL) : QString();
  handlers_.stored(index, std::move(stored.sticker));
  // Taken in: kept, or removed again by an import that was stopped meanwhile.
  if (stored.entry == ImportStoreGate::Entry::entered && gate_) gate_->leave();
  // The outline of an import stopped before it was begun is dropped, here or on the worker:
  // the quit waits only for a trace under way.
  if (!trace || handlers_.stop()) co_return;
  Traced traced = co_await passGate<Traced>(gate_.get(), [&] {
    return runInBackground(importPool(), [copy, gate = gate_] {
      Traced made;
      made.entry = gate == nullptr ? ImportStoreGate::Entry::entered : gate->enter();
      if (made.entry == ImportStoreGate::Entry::entered) {
        made.path = LibraryManager::standardImageTrace(copy);
      }
      return made;
    });
  });
  if (traced.entry != ImportStoreGate::Entry::entered) co_return;
  if (traced.path) handlers_.traced(index, std::move(*traced.path));
  if (gate_) gate_->leave();
}

}  // namespace glimra
