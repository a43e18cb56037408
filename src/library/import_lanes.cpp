#include "library/import_lanes.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "library/library_manager.h"
#include "platform/app_pools.h"
#include "platform/future_outcome.h"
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
  const bool svg = QFileInfo(QString::fromStdString(*sticker.fileURL)).suffix().toLower() ==
                   QLatin1String("svg");
  return !svg || sticker.firstVisibleLayerIsUnitRectangle();
}

QCoro::Task<void> ImportLanes::run() {
  const auto count = std::min<qsizetype>(std::max(1, importPool().maxThreadCount()), files_.size());
  // Tasks start at once, so the lanes run side by side while they are awaited in turn.
  std::vector<QCoro::Task<void>> lanes;
  for (qsizetype i = 0; i < count; ++i) lanes.push_back(lane());
  for (QCoro::Task<void>& running : lanes) co_await std::move(running);
}

QCoro::Task<void> ImportLanes::lane() {
  // What a file became: its sticker, or why it was not read at all, and how it met the gate
  // into the library.
  struct Made {
    std::optional<Sticker> sticker;
    std::optional<QString> refusal;
    ImportStoreGate::Entry entry = ImportStoreGate::Entry::closed;
  };
  const auto make = [this](const QString& file) {
    return runInBackground(importPool(), [file, perfCut = perfCut_, gate = gate_] {
      Made made;
      made.refusal = LibraryManager::refusalOf(file);
      if (made.refusal) return made;
      made.sticker = LibraryManager::makeSticker(file, perfCut, [&gate, &made] {
        made.entry = gate == nullptr ? ImportStoreGate::Entry::entered : gate->enter();
        return made.entry == ImportStoreGate::Entry::entered;
      });
      return made;
    });
  };
  while (next_ < files_.size() && !handlers_.stop()) {
    const qsizetype index = next_++;
    Made made = co_await make(files_[index]);
    // Read while the quit asked whether it goes on: written once it has answered, unless it
    // went on.
    while (made.entry == ImportStoreGate::Entry::held && gate_) {
      co_await outcomeOf(gate_->whenLetGo());
      if (gate_->isClosed()) {
        made = {};
        break;
      }
      made = co_await make(files_[index]);
    }
    const bool entered = made.entry == ImportStoreGate::Entry::entered;
    if (made.refusal && handlers_.refused) handlers_.refused(index, *made.refusal);
    const bool trace = made.sticker && needsTrace(*made.sticker);
    const QString stored =
        made.sticker ? QString::fromStdString(*made.sticker->fileURL) : QString();
    handlers_.stored(index, std::move(made.sticker));
    // Taken in: kept, or removed again by an import that was stopped meanwhile.
    if (entered && gate_) gate_->leave();
    if (!trace) continue;
    if (gate_) gate_->hold();
    CutPath path = co_await runInBackground(
        importPool(), [stored] { return LibraryManager::standardImageTrace(stored); });
    handlers_.traced(index, std::move(path));
    if (gate_) gate_->leave();
  }
}

}  // namespace glimra
