/*
 * Makes stickers from a list of files on the global thread pool, up to kLookahead at once, and
 * hands them out in list order.
 */
#include "library/store_ahead.h"

#include <QThreadPool>

#include "library/library_manager.h"
#include "platform/worker_pool.h"

namespace glimra {

StoreAhead::StoreAhead(QStringList files, bool perfCut)
    : files_(std::move(files)), perfCut_(perfCut) {}

void StoreAhead::refill() {
  while (running_.size() < kLookahead && nextToStart_ < files_.size()) {
    running_.push_back(
        runOn(*QThreadPool::globalInstance(), [file = files_[nextToStart_++], perfCut = perfCut_] {
          return LibraryManager::makeSticker(file, perfCut);
        }));
  }
}

QCoro::Task<std::optional<Sticker>> StoreAhead::next() {
  // Refilled before the check, so an empty queue means that no files are left.
  refill();
  if (running_.empty()) co_return std::nullopt;
  QCoro::Task<std::optional<Sticker>> oldest = std::move(running_.front());
  running_.pop_front();
  co_return co_await std::move(oldest);
}

}  // namespace glimra
