#include "library/import_lanes.h"

#include <algorithm>
#include <vector>

#include "library/library_manager.h"
#include "platform/app_pools.h"
#include "platform/worker_pool.h"

namespace glimra {

ImportLanes::ImportLanes(QStringList files, bool perfCut, Handlers handlers,
                         std::shared_ptr<ImportStoreGate> gate)
    : files_(std::move(files)),
      perfCut_(perfCut),
      handlers_(std::move(handlers)),
      gate_(std::move(gate)) {}

bool ImportLanes::needsTrace(const Sticker& sticker) {
  if (!sticker.fileURL) return false;
  return !sticker.imageIsDrawing() || sticker.firstVisibleLayerIsUnitRectangle();
}

QCoro::Task<void> ImportLanes::run() {
  const auto count = std::min<qsizetype>(std::max(1, importPool().maxThreadCount()), files_.size());
  // Tasks start at once, so the lanes run side by side while they are awaited in turn.
  std::vector<QCoro::Task<void>> lanes;
  for (qsizetype i = 0; i < count; ++i) lanes.push_back(lane());
  for (QCoro::Task<void>& running : lanes) co_await std::move(running);
}

QCoro::Task<void> ImportLanes::lane() {
  // What a file became once read: its sticker, and whether it passed the gate into the library.
  struct Stored {
    std::optional<Sticker> sticker;
    bool entered = false;
  };
  while (next_ < files_.size() && !handlers_.stop()) {
    const qsizetype index = next_++;
    const QString file = files_[index];
    // Each read on a thread of its own: one that never returns (a share that stopped answering)
    // holds neither the other lanes nor the imports after it, and no photo stored meanwhile
    // waits behind it for its outline.
    LibraryManager::ReadImage read =
        co_await runOn(userFileReadPool(), [file, begins = handlers_.readBegins] {
          if (begins) begins(file);
          return LibraryManager::readImageFile(file);
        });
    if (read.refusal && handlers_.refused) handlers_.refused(index, *read.refusal);
    // Nothing of a file read for an import stopped meanwhile is stored.
    Stored stored;
    if (read.bytes && !handlers_.stop()) {
      stored = co_await runInBackground(
          importPool(), [file, bytes = std::move(*read.bytes), perfCut = perfCut_, gate = gate_] {
            Stored made;
            made.sticker = LibraryManager::makeSticker(file, bytes, perfCut, [&gate, &made] {
              if (gate == nullptr) return true;
              made.entered = gate->enter();
              return made.entered;
            });
            return made;
          });
    }
    const bool trace = stored.sticker && needsTrace(*stored.sticker);
    const QString copy =
        stored.sticker ? QString::fromStdString(*stored.sticker->fileURL) : QString();
    handlers_.stored(index, std::move(stored.sticker));
    // Taken in: kept, or removed again by an import that was stopped meanwhile.
    if (stored.entered) gate_->leave();
    // The outline of an import stopped before it was begun is dropped, here or on the worker:
    // the quit waits only for a trace under way.
    if (!trace || handlers_.stop()) continue;
    std::optional<CutPath> path =
        co_await runInBackground(importPool(), [copy, gate = gate_]() -> std::optional<CutPath> {
          if (gate != nullptr && !gate->enter()) return std::nullopt;
          return LibraryManager::standardImageTrace(copy);
        });
    if (!path) continue;
    handlers_.traced(index, std::move(*path));
    if (gate_) gate_->leave();
  }
}

}  // namespace glimra
