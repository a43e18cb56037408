/*
 * Keeps resolved cuts, layer outlines and peel tabs in three recency tables under one lock, one
 * use counter and one byte budget. Lookups stamp what they find with the next count; stores do the
 * same, measure the value again and then trim. Because the counter is shared, trimming can compare
 * ages across the tables and drop the oldest value first. Outlines and tabs are handed out as
 * shared pointers, so one that is dropped lives on for whoever still holds it.
 */
#include "geometry/resolved_cuts_cache_store.h"

#include <utility>

namespace glimra {

using PlacementCutResolver::CacheKey;
using PlacementCutResolver::LayerOutlineKey;
using PlacementCutResolver::PeelTabKey;

namespace {

// Counts nodes in use, not spare vector capacity: two subpaths of four nodes come to one CutPath,
// two Subpaths and eight CutNodes.
std::size_t pathBytes(const CutPath& path) {
  std::size_t bytes = sizeof(CutPath);
  for (const Subpath& subpath : path.subpaths) {
    bytes += sizeof(Subpath) + subpath.nodes.size() * sizeof(CutNode);
  }
  return bytes;
}

std::size_t keyBytes(const CacheKey& key) {
  return key.placementID.size() + key.resolvedLayerSignature.size() + key.outermostPerfID.size() +
         key.singleOutlineSignature.size();
}

std::size_t tabBytes(const std::optional<ResolvedPeelTab>& tab) {
  return tab ? pathBytes(tab->perfPath) + pathBytes(tab->kissChord) : 0;
}

}  // namespace

std::size_t CachedResolvedCuts::footprint() const {
  std::size_t bytes = sizeof(CachedResolvedCuts) + keyBytes(key);
  if (cuts) {
    for (const ResolvedPlacementCut& cut : *cuts) {
      bytes += sizeof(ResolvedPlacementCut) + cut.name.size() + pathBytes(cut.path);
    }
  }
  return bytes + tabBytes(tabGeometry);
}

// A stored entry's own key is empty, so footprint() adds no text for it and the table's key is
// counted once.
std::size_t ResolvedCutsCacheStore::MeasureEntry::operator()(
    const CacheKey& key, const CachedResolvedCuts& entry) const {
  // The entry's key is the table's.
  return entry.footprint() + keyBytes(key);
}

// Dereferences the outline, so the slot must be filled before it is measured; edit() runs its
// callback first for that reason.
std::size_t ResolvedCutsCacheStore::MeasureOutline::operator()(
    const LayerOutlineKey& key, const std::shared_ptr<const CutPath>& outline) const {
  return sizeof(LayerOutlineKey) + key.layerSignature.size() + pathBytes(*outline);
}

std::size_t ResolvedCutsCacheStore::MeasureTab::operator()(
    const PeelTabKey& key, const std::shared_ptr<const SharedPeelTab>& tab) const {
  return sizeof(PeelTabKey) + sizeof(SharedPeelTab) + key.outline.layerSignature.size() +
         tabBytes(tab->tab);
}

ResolvedCutsCacheStore::ResolvedCutsCacheStore(std::size_t budgetBytes)
    : budgetBytes_(budgetBytes) {}

ResolvedCutsCacheStore& ResolvedCutsCacheStore::shared() {
  // Never destroyed, so a resolution on another thread at exit finds it still there.
  static ResolvedCutsCacheStore* const instance = new ResolvedCutsCacheStore();
  return *instance;
}

// Empty both when the key is unknown and when only its tab has been stored.
std::optional<std::vector<ResolvedPlacementCut>> ResolvedCutsCacheStore::cuts(const CacheKey& key) {
  const std::lock_guard guard(lock_);
  const CachedResolvedCuts* entry = entries_.use(key, ++uses_);
  return entry == nullptr ? std::nullopt : entry->cuts;
}

// An empty result does not tell a missing entry from one stored without a tab; resolved() does,
// once the cuts are known.
std::optional<ResolvedPeelTab> ResolvedCutsCacheStore::tabGeometry(const CacheKey& key) {
  const std::lock_guard guard(lock_);
  const CachedResolvedCuts* entry = entries_.use(key, ++uses_);
  return entry == nullptr ? std::nullopt : entry->tabGeometry;
}

std::optional<CachedResolvedCuts> ResolvedCutsCacheStore::resolved(const CacheKey& key) {
  const std::lock_guard guard(lock_);
  const CachedResolvedCuts* entry = entries_.use(key, ++uses_);
  if (entry == nullptr || !entry->cuts) return std::nullopt;
  // The caller's key is put back, since the stored value's own is empty.
  return CachedResolvedCuts{key, entry->cuts, entry->tabGeometry};
}

void ResolvedCutsCacheStore::store(CachedResolvedCuts entry) {
  const std::lock_guard guard(lock_);
  // The table holds the key once; the stored value leaves its own copy empty.
  entries_.edit(std::move(entry.key), ++uses_, [&](CachedResolvedCuts& slot) {
    slot.cuts = std::move(entry.cuts);
    slot.tabGeometry = std::move(entry.tabGeometry);
  });
  trim();
}

void ResolvedCutsCacheStore::setTabGeometry(std::optional<ResolvedPeelTab> tab,
                                            const CacheKey& key) {
  const std::lock_guard guard(lock_);
  // Only the tab is assigned, so cuts already stored stay; a new entry has none and resolved()
  // keeps missing until store() supplies them.
  entries_.edit(key, ++uses_, [&](CachedResolvedCuts& slot) { slot.tabGeometry = std::move(tab); });
  trim();
}

std::shared_ptr<const CutPath> ResolvedCutsCacheStore::layerOutline(const LayerOutlineKey& key) {
  const std::lock_guard guard(lock_);
  const auto* outline = outlines_.use(key, ++uses_);
  return outline == nullptr ? nullptr : *outline;
}

std::shared_ptr<const CutPath> ResolvedCutsCacheStore::storeLayerOutline(const LayerOutlineKey& key,
                                                                         CutPath outline) {
  // Allocated before the lock is taken, to keep the locked part short.
  auto stored = std::make_shared<const CutPath>(std::move(outline));
  const std::lock_guard guard(lock_);
  outlines_.edit(key, ++uses_, [&](std::shared_ptr<const CutPath>& slot) { slot = stored; });
  trim();
  // Returns the local pointer rather than looking it up again: under a tight budget trim() may
  // already have dropped the new outline.
  return stored;
}

std::shared_ptr<const SharedPeelTab> ResolvedCutsCacheStore::peelTab(const PeelTabKey& key) {
  const std::lock_guard guard(lock_);
  const auto* tab = tabs_.use(key, ++uses_);
  return tab == nullptr ? nullptr : *tab;
}

std::shared_ptr<const SharedPeelTab> ResolvedCutsCacheStore::storePeelTab(const PeelTabKey& key,
                                                                          SharedPeelTab tab) {
  auto stored = std::make_shared<const SharedPeelTab>(std::move(tab));
  const std::lock_guard guard(lock_);
  tabs_.edit(key, ++uses_, [&](std::shared_ptr<const SharedPeelTab>& slot) { slot = stored; });
  trim();
  return stored;
}

std::size_t ResolvedCutsCacheStore::entryCount() const {
  const std::lock_guard guard(lock_);
  return entries_.size();
}

std::size_t ResolvedCutsCacheStore::footprint() const {
  const std::lock_guard guard(lock_);
  return totalBytes();
}

std::optional<CachedResolvedCuts> ResolvedCutsCacheStore::entry(const CacheKey& key) const {
  const std::lock_guard guard(lock_);
  const CachedResolvedCuts* entry = entries_.peek(key);
  if (entry == nullptr) return std::nullopt;
  CachedResolvedCuts copy = *entry;
  // Without this the copy would carry an empty key and compare unequal to the entry that was
  // stored.
  copy.key = key;
  return copy;
}

// The caller must hold the lock. It is not recursive, so trim() uses this and not footprint(),
// which locks.
std::size_t ResolvedCutsCacheStore::totalBytes() const {
  return entries_.bytes() + outlines_.bytes() + tabs_.bytes();
}

// Called with the lock held, after each store. Drops one value per turn until the total fits or
// nothing more may go.
void ResolvedCutsCacheStore::trim() {
  while (totalBytes() > budgetBytes_) {
    // With 30 entries, at most six can go; at 24 the rest are kept whatever their age.
    const bool entriesMayGo = entries_.size() > kEntriesKept;
    // Once no entry may go, any outline or tab qualifies, however recent. The order of the tests
    // also keeps oldestUse() from being called on an empty table.
    const auto olderThanEntries = [&](const auto& table) {
      return !table.empty() && (!entriesMayGo || table.oldestUse() < entries_.oldestUse());
    };
    // With oldest uses of 5 for entries, 3 for outlines and 4 for tabs, the outline goes first,
    // then the tab if its table's turn still comes before 5. Stamps are unique, so there are no
    // ties to settle.
    if (olderThanEntries(outlines_) &&
        (tabs_.empty() || outlines_.oldestUse() < tabs_.oldestUse())) {
      outlines_.dropOldest();
    } else if (olderThanEntries(tabs_)) {
      tabs_.dropOldest();
    } else if (entriesMayGo) {
      entries_.dropOldest();
    } else {
      // Only protected entries are left, so the store stays over budget rather than loop forever.
      return;
    }
  }
}

}  // namespace glimra
