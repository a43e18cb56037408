/*
 * Entries sit in a list in order of use, with an index from key to list position, which splicing
 * leaves valid.
 */
#include "library/image_memory_cache.h"

#include <utility>

namespace glimra {

ImageMemoryCache::ImageMemoryCache(std::size_t countLimit, qint64 totalCostLimit)
    : countLimit_(countLimit), totalCostLimit_(totalCostLimit) {}

std::optional<QImage> ImageMemoryCache::object(const QString& key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->image;
}

void ImageMemoryCache::insert(const QString& key, QImage image, qint64 cost) {
  if (const auto found = index_.find(key); found != index_.end()) remove(found->second);
  // The old entry is gone by now, so a refused replacement leaves nothing under the key.
  if (cost < 0 || cost > totalCostLimit_ || countLimit_ == 0) return;
  entries_.push_front({key, std::move(image), cost});
  index_.emplace(key, entries_.begin());
  totalCost_ += cost;
  // With a limit of 100 and costs 60 (oldest) and 30, adding 50 makes 140; dropping the 60 leaves
  // 80.
  while (entries_.size() > countLimit_ || totalCost_ > totalCostLimit_) {
    remove(std::prev(entries_.end()));
  }
}

void ImageMemoryCache::removeAll() {
  entries_.clear();
  index_.clear();
  totalCost_ = 0;
}

void ImageMemoryCache::remove(Entries::iterator entry) {
  totalCost_ -= entry->cost;
  index_.erase(entry->key);
  entries_.erase(entry);
}

}  // namespace glimra
