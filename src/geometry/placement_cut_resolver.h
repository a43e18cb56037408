#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/placement_cut_cache_key.h"
#include "geometry/resolved_placement_cut.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/resolved_peel_tab.h"
#include "model/sticker.h"
#include "model/sticker_cut_layer.h"

// The cuts the cutter makes for one placement of a sticker: every visible layer's effective
// outline with its corners rounded and its margin applied at the placement's size, and where
// the placement has a peel tab, the tab's perforated outline and kiss chord in place of the
// tab layer's own cut. Answers are kept in ResolvedCutsCacheStore, so asking again for an
// unchanged placement and sticker (moved or turned or not) costs a lookup, and so are the
// layers' outlines and tabs they are made of, so placements of one size share them.
namespace glimra::PlacementCutResolver {

// Never fails; a sticker without visible cut layers has none.
std::vector<ResolvedPlacementCut> resolvedCuts(const Placement& placement, const Sticker& sticker);

// A placement's cuts with its peel tab, as resolvedCuts() and resolvedPeelTab() answer them.
struct PlacementResolution {
  std::vector<ResolvedPlacementCut> cuts;
  std::optional<ResolvedPeelTab> tab;

  friend bool operator==(const PlacementResolution&, const PlacementResolution&) = default;
};

// Both answers at once, resolving whatever the store does not hold.
PlacementResolution resolution(const Placement& placement, const Sticker& sticker);

// The key the placement's answers are stored under, computed without copying its paths.
CacheKey cacheKey(const Placement& placement, const Sticker& sticker);

// What the store already holds under the key: a lookup that never resolves, for callers that
// must not wait for a resolution (the window's thread). Nothing until the cuts are stored.
std::optional<PlacementResolution> storedResolution(const CacheKey& key);

// One of the sticker's layers as its placements at `sizeMM` cut it without a peel tab: its
// effective outline rounded and grown, the one its placements' cuts share, so that a view
// drawing the layer costs a lookup once a placement of that size has been resolved.
std::shared_ptr<const CutPath> layerOutline(const StickerCutLayer& layer, Size sizeMM);

// The box around the sticker's visible layers as layerOutline() shares them at `sizeMM`,
// measured in `size` around the placement's centre; nothing when none encloses an area.
// Moving or turning a placement whose cuts were drawn costs lookups, never a cut.
std::optional<Rect> layerOutlineBounds(const Sticker& sticker, Size sizeMM, Size size);

// The box of every anchor and handle of the visible layers' shared outlines at `sizeMM` (of
// their stored paths when the size is empty), in the unit box; nothing when it is empty.
std::optional<Rect> layerOutlineNodeBounds(const Sticker& sticker, Size sizeMM);

// layerOutlineNodeBounds() from the outlines the store already holds, resolving none: for the
// window's thread, which must not wait for a detailed drawing's outline. `known` is false while
// one of them is not there.
struct StoredNodeBounds {
  bool known = false;
  std::optional<Rect> box;
};
StoredNodeBounds storedLayerOutlineNodeBounds(const Sticker& sticker, Size sizeMM);

// The geometry of the placement's enabled peel tab; nothing when there is no tab, the
// placement is 1 mm or smaller on a side, or no layer can carry it.
std::optional<ResolvedPeelTab> resolvedPeelTab(const Placement& placement, const Sticker& sticker);

// The building blocks, for callers that need one step.

// The visible layers in order, a single-outline layer with its merged outline as its path.
std::vector<StickerCutLayer> effectiveCutLayers(const Sticker& sticker);

// The perforation layer that carries the peel tab: among the layers whose resolved outline
// at `sizeMM` is one subpath, the preferred one (no other when it does not qualify), else
// the one with the largest box (the first of equals).
std::optional<Uuid> peelTabLayerID(const std::vector<StickerCutLayer>& layers,
                                   std::optional<Uuid> preferred, Size sizeMM);

// Text that changes whenever anything that shapes the layer's cut changes. Margins and
// radii count to the thousandth of a millimetre; paths count by a fingerprint of their
// numbers, so its length does not grow with theirs.
std::string layerSignature(const StickerCutLayer& layer);

CacheKey cacheKey(const Placement& placement, const Sticker& sticker,
                  const std::vector<StickerCutLayer>& layers);

// What an effective layer's resolved outline at `sizeMM` is shared under.
LayerOutlineKey layerOutlineKey(const StickerCutLayer& layer, Size sizeMM);

// What a tab with these settings on that outline is shared under.
PeelTabKey peelTabKey(const StickerCutLayer& layer, Size sizeMM, const PeelTab& tab);

}  // namespace glimra::PlacementCutResolver
