#include "geometry/resolved_cuts_cache_store.h"

#include <utility>

namespace glimra {

using PlacementCutResolver::CacheKey;

ResolvedCutsCacheStore& ResolvedCutsCacheStore::shared() {
  // Never destroyed, so a resolution on another thread at exit finds it still there.
  static ResolvedCutsCacheStore* const instance = new ResolvedCutsCacheStore();
  return *instance;
}

std::optional<std::vector<ResolvedPlacementCut>> ResolvedCutsCacheStore::cuts(
    const CacheKey& key) const {
  const std::lock_guard guard(lock_);
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  return found->second->cuts;
}

std::optional<ResolvedPeelTab> ResolvedCutsCacheStore::tabGeometry(const CacheKey& key) const {
  const std::lock_guard guard(lock_);
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  return found->second->tabGeometry;
}

void ResolvedCutsCacheStore::store(CachedResolvedCuts entry) {
  const std::lock_guard guard(lock_);
  CachedResolvedCuts& slot = touch(entry.key);
  slot.cuts = std::move(entry.cuts);
  slot.tabGeometry = std::move(entry.tabGeometry);
  trim();
}

void ResolvedCutsCacheStore::setTabGeometry(std::optional<ResolvedPeelTab> tab,
                                            const CacheKey& key) {
  const std::lock_guard guard(lock_);
  touch(key).tabGeometry = std::move(tab);
  trim();
}

std::size_t ResolvedCutsCacheStore::entryCount() const {
  const std::lock_guard guard(lock_);
  return storage_.size();
}

std::optional<CachedResolvedCuts> ResolvedCutsCacheStore::entry(const CacheKey& key) const {
  const std::lock_guard guard(lock_);
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  return *found->second;
}

CachedResolvedCuts& ResolvedCutsCacheStore::touch(const CacheKey& key) {
  const auto found = index_.find(key);
  if (found != index_.end()) {
    storage_.splice(storage_.end(), storage_, found->second);
    return storage_.back();
  }
  storage_.push_back({key, std::nullopt, std::nullopt});
  index_.emplace(key, std::prev(storage_.end()));
  return storage_.back();
}

void ResolvedCutsCacheStore::trim() {
  if (storage_.size() <= kMaxEntries) return;
  while (storage_.size() > kEntriesAfterTrim) {
    index_.erase(storage_.front().key);
    storage_.pop_front();
  }
}

}  // namespace glimra
