#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "geometry/placement_cut_cache_key.h"
#include "geometry/recency_table.h"
#include "geometry/resolved_placement_cut.h"
#include "model/cut_path.h"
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

// The outcome of one peel-tab construction, which may be that no tab fits.
struct SharedPeelTab {
  std::optional<ResolvedPeelTab> tab;

  friend bool operator==(const SharedPeelTab&, const SharedPeelTab&) = default;
};

// The process-wide store of resolved cuts, shared by the canvas and the print renderer on
// their own threads. The lock is held only to look up, store or trim, never while geometry
// is computed: two threads that miss the same key both compute it, and the later store wins.
//
// A repaint asks for the cuts of every placement on the sheet, so the store must hold at
// least a whole sheet: it keeps entries until their paths pass a memory budget, then lets
// the least recently used go, but never trims below kEntriesKept.
//
// Beneath the placements' entries it keeps the geometry they are made of, by what that
// geometry depends on: each layer's resolved outline at a size, and each peel tab. So when a
// layer changes, ten placements of it at one size offset and round it once and search its
// tab once. These count against the same budget and leave by the same recency.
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
  // The whole entry, once its cuts are known: its tab is then the one of the same pass.
  std::optional<CachedResolvedCuts> resolved(const PlacementCutResolver::CacheKey& key);

  // Replaces the whole entry of its key, then trims.
  void store(CachedResolvedCuts entry);
  // Sets the tab of the key's entry (made when missing), keeping its cuts, then trims.
  void setTabGeometry(std::optional<ResolvedPeelTab> tab,
                      const PlacementCutResolver::CacheKey& key);

  // The shared geometry, handed out without copying (it never changes once stored); null
  // when absent. A hit counts as a use. Storing replaces, trims and hands back what it
  // stored.
  std::shared_ptr<const CutPath> layerOutline(const PlacementCutResolver::LayerOutlineKey& key);
  std::shared_ptr<const CutPath> storeLayerOutline(const PlacementCutResolver::LayerOutlineKey& key,
                                                   CutPath outline);
  std::shared_ptr<const SharedPeelTab> peelTab(const PlacementCutResolver::PeelTabKey& key);
  std::shared_ptr<const SharedPeelTab> storePeelTab(const PlacementCutResolver::PeelTabKey& key,
                                                    SharedPeelTab tab);

  // The placements' entries.
  std::size_t entryCount() const;
  // Every byte counted, shared geometry included.
  std::size_t footprint() const;
  // Looks without counting as a use.
  std::optional<CachedResolvedCuts> entry(const PlacementCutResolver::CacheKey& key) const;

 private:
  struct MeasureEntry {
    std::size_t operator()(const PlacementCutResolver::CacheKey&,
                           const CachedResolvedCuts& entry) const;
  };
  struct MeasureOutline {
    std::size_t operator()(const PlacementCutResolver::LayerOutlineKey& key,
                           const std::shared_ptr<const CutPath>& outline) const;
  };
  struct MeasureTab {
    std::size_t operator()(const PlacementCutResolver::PeelTabKey& key,
                           const std::shared_ptr<const SharedPeelTab>& tab) const;
  };

  // Past the budget, drops the least recently used of all three tables, but no entry while
  // only kEntriesKept remain.
  void trim();
  std::size_t totalBytes() const;

  const std::size_t budgetBytes_;
  mutable std::mutex lock_;
  std::uint64_t uses_ = 0;  // stamps every use, so the tables' ages compare
  RecencyTable<PlacementCutResolver::CacheKey, CachedResolvedCuts, MeasureEntry> entries_;
  RecencyTable<PlacementCutResolver::LayerOutlineKey, std::shared_ptr<const CutPath>,
               MeasureOutline>
      outlines_;
  RecencyTable<PlacementCutResolver::PeelTabKey, std::shared_ptr<const SharedPeelTab>, MeasureTab>
      tabs_;
};

}  // namespace glimra
