#include "library/import_lanes.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "library/library_manager.h"
#include "platform/app_pools.h"
#include "platform/worker_pool.h"

namespace glimra {

ImportLanes::ImportLanes(QStringList files, bool perfCut, Handlers handlers)
    : files_(std::move(files)), perfCut_(perfCut), handlers_(std::move(handlers)) {}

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
  while (next_ < files_.size() && !handlers_.stop()) {
    const qsizetype index = next_++;
    // What the file became, or why it was not read at all.
    auto [sticker, refusal] =
        co_await runInBackground(importPool(), [file = files_[index], perfCut = perfCut_] {
          std::pair<std::optional<Sticker>, std::optional<QString>> made;
          made.second = LibraryManager::refusalOf(file);
          if (!made.second) made.first = LibraryManager::makeSticker(file, perfCut);
          return made;
        });
    if (refusal && handlers_.refused) handlers_.refused(index, *refusal);
    const bool trace = sticker && needsTrace(*sticker);
    const QString stored = sticker ? QString::fromStdString(*sticker->fileURL) : QString();
    handlers_.stored(index, std::move(sticker));
    if (!trace) continue;
    CutPath path = co_await runInBackground(
        importPool(), [stored] { return LibraryManager::standardImageTrace(stored); });
    handlers_.traced(index, std::move(path));
  }
}

}  // namespace glimra
