#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geometry/placement_cut_cache_key.h"
#include "geometry/resolved_placement_cut.h"
#include "model/resolved_peel_tab.h"

namespace glimra {

// One entry of the store: what has been resolved so far for a key.
struct CachedResolvedCuts {
  PlacementCutResolver::CacheKey key;
  std::optional<std::vector<ResolvedPlacementCut>> cuts;  // absent while only the tab is known
  std::optional<ResolvedPeelTab> tabGeometry;

  friend bool operator==(const CachedResolvedCuts&, const CachedResolvedCuts&) = default;
};

// The process-wide store of resolved cuts, shared by the canvas and the print renderer on
// their own threads. The lock is held only to look up, store or trim, never while geometry
// is computed: two threads that miss the same key both compute it, and the later store wins.
class ResolvedCutsCacheStore {
 public:
  static constexpr std::size_t kMaxEntries = 40;
  static constexpr std::size_t kEntriesAfterTrim = 24;

  // The one instance, made on first use and kept for the life of the process.
  static ResolvedCutsCacheStore& shared();

  std::optional<std::vector<ResolvedPlacementCut>> cuts(
      const PlacementCutResolver::CacheKey& key) const;
  std::optional<ResolvedPeelTab> tabGeometry(const PlacementCutResolver::CacheKey& key) const;

  // Replaces the whole entry of its key, then trims.
  void store(CachedResolvedCuts entry);
  // Sets the tab of the key's entry (made when missing), keeping its cuts, then trims.
  void setTabGeometry(std::optional<ResolvedPeelTab> tab,
                      const PlacementCutResolver::CacheKey& key);

  std::size_t entryCount() const;
  std::optional<CachedResolvedCuts> entry(const PlacementCutResolver::CacheKey& key) const;

 private:
  ResolvedCutsCacheStore() = default;

  // With more than kMaxEntries, keeps the last kEntriesAfterTrim in the store's order.
  void trim();
  // Puts the key's entry last in the store's order, making it when missing.
  CachedResolvedCuts& touch(const PlacementCutResolver::CacheKey& key);

  // Entries in the order they were last stored. A hash map's own order would keep whichever
  // keys happen to sit in its last buckets through every trim, so a few stale entries would
  // stay for good while the placements on screen were computed again and again.
  using Entries = std::list<CachedResolvedCuts>;
  mutable std::mutex lock_;
  Entries storage_;
  std::unordered_map<PlacementCutResolver::CacheKey, Entries::iterator> index_;
};

}  // namespace glimra
