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

  // Roughly the bytes the entry holds: its key's texts and every node of its paths.
  std::size_t footprint() const;

  friend bool operator==(const CachedResolvedCuts&, const CachedResolvedCuts&) = default;
};

// The process-wide store of resolved cuts, shared by the canvas and the print renderer on
// their own threads. The lock is held only to look up, store or trim, never while geometry
// is computed: two threads that miss the same key both compute it, and the later store wins.
//
// A repaint asks for the cuts of every placement on the sheet, so the store must hold at
// least a whole sheet: it keeps entries until their paths pass a memory budget, then lets
// the least recently used go, but never trims below kEntriesKept.
class ResolvedCutsCacheStore {
 public:
  static constexpr std::size_t kEntriesKept = 24;
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t{64} * 1024 * 1024;

  // Stores of their own are for tests; the application shares one.
  explicit ResolvedCutsCacheStore(std::size_t budgetBytes = kDefaultBudgetBytes);

  // The one instance, made on first use and kept for the life of the process.
  static ResolvedCutsCacheStore& shared();

  // A hit counts as a use of the entry.
  std::optional<std::vector<ResolvedPlacementCut>> cuts(const PlacementCutResolver::CacheKey& key);
  std::optional<ResolvedPeelTab> tabGeometry(const PlacementCutResolver::CacheKey& key);

  // Replaces the whole entry of its key, then trims.
  void store(CachedResolvedCuts entry);
  // Sets the tab of the key's entry (made when missing), keeping its cuts, then trims.
  void setTabGeometry(std::optional<ResolvedPeelTab> tab,
                      const PlacementCutResolver::CacheKey& key);

  std::size_t entryCount() const;
  std::size_t footprint() const;
  // Looks without counting as a use.
  std::optional<CachedResolvedCuts> entry(const PlacementCutResolver::CacheKey& key) const;

 private:
  struct Slot {
    CachedResolvedCuts entry;
    std::size_t bytes = 0;
  };
  // Entries from the least to the most recently used. A hash map's own order would keep
  // whichever keys happen to sit in its last buckets through every trim.
  using Entries = std::list<Slot>;

  // Past the budget, drops the least recently used while more than kEntriesKept remain.
  void trim();
  // Puts the key's entry last in the order, making it when missing.
  Slot& touch(const PlacementCutResolver::CacheKey& key);
  // Counts a changed entry's new size.
  void remeasure(Slot& slot);

  const std::size_t budgetBytes_;
  mutable std::mutex lock_;
  Entries storage_;
  std::unordered_map<PlacementCutResolver::CacheKey, Entries::iterator> index_;
  std::size_t totalBytes_ = 0;
};

}  // namespace glimra
