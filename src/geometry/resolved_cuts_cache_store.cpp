#include "geometry/resolved_cuts_cache_store.h"

#include <utility>

namespace glimra {

using PlacementCutResolver::CacheKey;

namespace {

std::size_t pathBytes(const CutPath& path) {
  std::size_t bytes = sizeof(CutPath);
  for (const Subpath& subpath : path.subpaths) {
    bytes += sizeof(Subpath) + subpath.nodes.size() * sizeof(CutNode);
  }
  return bytes;
}

}  // namespace

std::size_t CachedResolvedCuts::footprint() const {
  std::size_t bytes = sizeof(CachedResolvedCuts) + key.placementID.size() +
                      key.resolvedLayerSignature.size() + key.outermostPerfID.size() +
                      key.singleOutlineSignature.size();
  if (cuts) {
    for (const ResolvedPlacementCut& cut : *cuts) {
      bytes += sizeof(ResolvedPlacementCut) + cut.name.size() + pathBytes(cut.path);
    }
  }
  if (tabGeometry) bytes += pathBytes(tabGeometry->perfPath) + pathBytes(tabGeometry->kissChord);
  return bytes;
}

ResolvedCutsCacheStore::ResolvedCutsCacheStore(std::size_t budgetBytes)
    : budgetBytes_(budgetBytes) {}

ResolvedCutsCacheStore& ResolvedCutsCacheStore::shared() {
  // Never destroyed, so a resolution on another thread at exit finds it still there.
  static ResolvedCutsCacheStore* const instance = new ResolvedCutsCacheStore();
  return *instance;
}

std::optional<std::vector<ResolvedPlacementCut>> ResolvedCutsCacheStore::cuts(const CacheKey& key) {
  const std::lock_guard guard(lock_);
  if (!index_.contains(key)) return std::nullopt;
  return touch(key).entry.cuts;
}

std::optional<ResolvedPeelTab> ResolvedCutsCacheStore::tabGeometry(const CacheKey& key) {
  const std::lock_guard guard(lock_);
  if (!index_.contains(key)) return std::nullopt;
  return touch(key).entry.tabGeometry;
}

void ResolvedCutsCacheStore::store(CachedResolvedCuts entry) {
  const std::lock_guard guard(lock_);
  Slot& slot = touch(entry.key);
  slot.entry.cuts = std::move(entry.cuts);
  slot.entry.tabGeometry = std::move(entry.tabGeometry);
  remeasure(slot);
  trim();
}

void ResolvedCutsCacheStore::setTabGeometry(std::optional<ResolvedPeelTab> tab,
                                            const CacheKey& key) {
  const std::lock_guard guard(lock_);
  Slot& slot = touch(key);
  slot.entry.tabGeometry = std::move(tab);
  remeasure(slot);
  trim();
}

std::size_t ResolvedCutsCacheStore::entryCount() const {
  const std::lock_guard guard(lock_);
  return storage_.size();
}

std::size_t ResolvedCutsCacheStore::footprint() const {
  const std::lock_guard guard(lock_);
  return totalBytes_;
}

std::optional<CachedResolvedCuts> ResolvedCutsCacheStore::entry(const CacheKey& key) const {
  const std::lock_guard guard(lock_);
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  return found->second->entry;
}

ResolvedCutsCacheStore::Slot& ResolvedCutsCacheStore::touch(const CacheKey& key) {
  const auto found = index_.find(key);
  if (found != index_.end()) {
    storage_.splice(storage_.end(), storage_, found->second);
    return storage_.back();
  }
  storage_.push_back({{key, std::nullopt, std::nullopt}, 0});
  index_.emplace(key, std::prev(storage_.end()));
  remeasure(storage_.back());
  return storage_.back();
}

void ResolvedCutsCacheStore::remeasure(Slot& slot) {
  totalBytes_ -= slot.bytes;
  slot.bytes = slot.entry.footprint();
  totalBytes_ += slot.bytes;
}

void ResolvedCutsCacheStore::trim() {
  while (totalBytes_ > budgetBytes_ && storage_.size() > kEntriesKept) {
    totalBytes_ -= storage_.front().bytes;
    index_.erase(storage_.front().entry.key);
    storage_.pop_front();
  }
}

}  // namespace glimra
