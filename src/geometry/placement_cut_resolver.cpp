/*
 * Turns a placement and its sticker into cut paths by writing each visible layer out as a
 * signature text and using those texts as keys into one shared store. The store is asked at two
 * levels: first for the whole placement, then for the single outlines and the tab it is assembled
 * from. On a miss the outlines are collected or resolved, the layer that carries the tab is chosen
 * on them, and the finished cuts are stored. Layer pointers, signatures, outline keys and outlines
 * travel as parallel vectors, so one index means the same layer in each. The pointers reach into
 * the caller's sticker, which must stay alive and unchanged meanwhile.
 */
#include "geometry/placement_cut_resolver.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "geometry/resolved_cuts_cache_store.h"
#include "platform/number_text.h"

namespace glimra::PlacementCutResolver {
namespace {

// The chord's cut belongs to no layer, so it takes its name from here.
constexpr std::string_view kChordName = "Peel Tab Chord";

const char* boolText(bool value) {
  return value ? "true" : "false";
}

// A 128-bit fingerprint of every number of the path, written as 32 hexadecimal digits: a
// change of a point, a handle, a handle's presence or a closed flag changes it, while a long
// traced path, asked for on every resolution, costs a few multiplies per node rather than
// being written out as text. Two independent 64-bit lanes take every word, so two different
// paths share a fingerprint with a chance of one in 2^128.
void appendPathFingerprint(std::string& out, const CutPath& path) {
  struct Lanes {
    std::uint64_t a = 0x9e3779b97f4a7c15ULL;
    std::uint64_t b = 0xd6e8feb86659fd93ULL;
    // The product's two halves folded together: every input bit reaches many output bits.
    static std::uint64_t mix(std::uint64_t value, std::uint64_t factor) {
      // The product of two 64-bit numbers needs 128 bits. Its low half alone would let the high
      // bits of the input reach only the high bits of the result.
      const unsigned __int128 product = static_cast<unsigned __int128>(value) * factor;
      return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    void add(std::uint64_t word) {
      a = mix(a ^ word, 0xbf58476d1ce4e5b9ULL);
      // Lane b adds where a uses exclusive or, and rotates the word first, so the lanes do not
      // react alike to the same change. Both carry their state from word to word, so the order of
      // the words counts too.
      b = mix(b + std::rotl(word, 29), 0x94d049bb133111ebULL);
    }
    void add(Point p) {
      // The coordinate's bits go in unrounded, so the smallest change counts. 0.0 and -0.0 differ
      // here although they compare equal, which costs at most another resolution of the same path.
      add(std::bit_cast<std::uint64_t>(p.x));
      add(std::bit_cast<std::uint64_t>(p.y));
    }
  } lanes;
  lanes.add(path.subpaths.size());
  for (const Subpath& subpath : path.subpaths) {
    // The node count marks where the subpath ends: two subpaths of two nodes do not read like one
    // of four. The lowest bit holds the closed flag, so four nodes give 9 when closed and 8 when
    // open.
    lanes.add((static_cast<std::uint64_t>(subpath.nodes.size()) << 1) | (subpath.isClosed ? 1 : 0));
    for (const CutNode& node : subpath.nodes) {
      // 1 stands for an in handle, 2 for an out handle, 3 for both. Without this word a node with
      // only an in handle would feed the same numbers as one with only an out handle at the same
      // place.
      lanes.add((node.inHandle ? 1U : 0U) | (node.outHandle ? 2U : 0U));
      lanes.add(node.point);
      if (node.inHandle) lanes.add(*node.inHandle);
      if (node.outHandle) lanes.add(*node.outHandle);
    }
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[32];
  for (int i = 0; i < 16; ++i) {
    // The highest four bits come first: i = 0 shifts by 60, i = 15 by 0. Lane a fills the first 16
    // characters and b the last 16.
    text[i] = kDigits[(lanes.a >> (60 - 4 * i)) & 0xf];
    text[16 + i] = kDigits[(lanes.b >> (60 - 4 * i)) & 0xf];
  }
  // The array has no terminating zero, so its length is passed along.
  out.append(text, sizeof text);
}

// The candidates' choice on already resolved outlines, one per layer.
const CutPath& pathOf(const CutPath& path) {
  return path;
}
// Together with the overload above this lets chooseTabLayer() read plain paths and shared ones
// alike. The pointer must not be null.
const CutPath& pathOf(const std::shared_ptr<const CutPath>& path) {
  return *path;
}

template <class Outlines>
std::optional<Uuid> chooseTabLayer(const std::vector<const StickerCutLayer*>& layers,
                                   const Outlines& resolved, std::optional<Uuid> preferred,
                                   Size sizeMM) {
  std::optional<Uuid> best;
  double bestArea = 0;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // An outline without subpaths is passed over just like one with several.
    if (!layers[i]->perfCut || pathOf(resolved[i]).subpaths.size() != 1) continue;
    // With a preference, best is never set: a preferred layer that does not qualify ends the loop
    // with no choice instead of falling back to another.
    if (preferred) {
      if (layers[i]->id == *preferred) return preferred;
      continue;
    }
    const Rect box = pathOf(resolved[i]).bounds(sizeMM);
    const double area = box.width * box.height;
    // Boxes of 20 by 30 and 30 by 20 both give 600, and the strict comparison keeps the earlier
    // layer. The test of best lets even a box without area be chosen when it is the first
    // candidate.
    if (!best || area > bestArea) {
      best = layers[i]->id;
      bestArea = area;
    }
  }
  return best;
}

// The pointers hold only as long as the vector lives and is not resized.
std::vector<const StickerCutLayer*> pointersTo(const std::vector<StickerCutLayer>& layers) {
  std::vector<const StickerCutLayer*> pointers;
  pointers.reserve(layers.size());
  for (const StickerCutLayer& layer : layers) pointers.push_back(&layer);
  return pointers;
}

// The effective layers without copying their paths: the sticker's visible layers, whose
// effectivePath() is the path the effective layer would hold.
std::vector<const StickerCutLayer*> visibleLayers(const Sticker& sticker) {
  std::vector<const StickerCutLayer*> visible;
  for (const StickerCutLayer& layer : sticker.cutLayers) {
    if (layer.visible) visible.push_back(&layer);
  }
  return visible;
}

// Every field of the layer, with `path` as its path.
std::string signatureOf(const StickerCutLayer& layer, const CutPath& path) {
  std::string out;
  out.reserve(256 + layer.name.size());
  out += layer.id.text();
  out += '|';
  out += layer.name;
  out += "|visible=";
  out += boolText(layer.visible);
  out += "|perf=";
  out += boolText(layer.perfCut);
  out += "|margin=";
  // Margins of 1.2341 and 1.2344 both read 1.234 here. Outline keys still tell them apart by the
  // exact values outlineKeyOf() adds.
  out += formatFixed(layer.cutMarginMM, 3);
  out += "|radius=";
  out += formatFixed(layer.cornerRadiusMM, 3);
  out += "|kind=";
  out += json::enumText(layer.kind);
  out += "|single=";
  out += boolText(layer.mergeSingleOutline);
  out += '|';
  // The merged outline counts even while mergeSingleOutline is off. "none" cannot be mistaken for
  // a fingerprint, which is 32 characters long.
  if (layer.mergedOutlinePath) {
    appendPathFingerprint(out, *layer.mergedOutlinePath);
  } else {
    out += "none";
  }
  out += '|';
  appendPathFingerprint(out, path);
  return out;
}

// A true answer also means the optional holds a tab, which the callers rely on when they
// dereference it.
bool hasEnabledTab(const Placement& placement) {
  return placement.peelTab && placement.peelTab->enabled;
}

// Both sides must exceed 1 mm: 1 by 50 is refused.
bool largeEnoughForTab(Size sizeMM) {
  return sizeMM.width > 1 && sizeMM.height > 1;
}

// The signature of every layer, computed once per resolution: each keys its layer's shared
// outline, and joined they key the placement's entry.
std::vector<std::string> signaturesOf(const std::vector<const StickerCutLayer*>& layers) {
  std::vector<std::string> signatures;
  signatures.reserve(layers.size());
  for (const StickerCutLayer* layer : layers) {
    signatures.push_back(signatureOf(*layer, layer->effectivePath()));
  }
  return signatures;
}

CacheKey keyOf(const Placement& placement, const std::vector<std::string>& signatures) {
  std::string signature;
  // Layers are joined in cutting order, so reordering them changes the key. No layers give an
  // empty text.
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    if (i > 0) signature += ';';
    signature += signatures[i];
  }
  const std::optional<PeelTab>& tab = placement.peelTab;
  // The fields are initialised in the order written: the signature is copied into the first field
  // that needs it before the last one takes the string itself.
  return {
      .placementID = placement.id.text(),
      .placementWidth = placement.size.width,
      .placementHeight = placement.size.height,
      .resolvedLayerSignature = signature,
      .outermostPerfID = placement.peelTabLayerID ? placement.peelTabLayerID->text() : "raw",
      .tabEnabled = hasEnabledTab(placement),
      .tabRadiusMM = tab ? tab->radiusMM : 0,
      .tabLateralOffsetMM = tab ? tab->lateralOffsetMM : 0,
      .singleOutlineSignature = std::move(signature),
  };
}

LayerOutlineKey outlineKeyOf(const StickerCutLayer& layer, std::string signature, Size sizeMM) {
  return {std::move(signature), layer.cutMarginMM, layer.cornerRadiusMM, sizeMM.width,
          sizeMM.height};
}

// The layer's resolved outline, from the store when a placement of the same size has
// already resolved the same layer.
std::shared_ptr<const CutPath> sharedOutline(const StickerCutLayer& layer,
                                             const LayerOutlineKey& key,
                                             ResolvedCutsCacheStore& store) {
  if (auto cached = store.layerOutline(key)) return cached;
  // The size is read back from the key, so an outline is stored under the very size it was
  // resolved at.
  return store.storeLayerOutline(key, layer.resolvedPath({key.widthMM, key.heightMM}));
}

// Entries at one index belong to the same layer. The keys are kept because a tab's key is built
// from its outline's key.
struct SharedOutlines {
  std::vector<LayerOutlineKey> keys;
  std::vector<std::shared_ptr<const CutPath>> outlines;
};

// Every layer's resolved outline with the key it is shared under.
SharedOutlines sharedOutlines(const std::vector<const StickerCutLayer*>& layers,
                              std::vector<std::string> signatures, Size sizeMM,
                              ResolvedCutsCacheStore& store) {
  SharedOutlines shared;
  shared.keys.reserve(layers.size());
  shared.outlines.reserve(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // This empties the signature, so a caller that also needs the placement's key has to build it
    // beforehand.
    shared.keys.push_back(outlineKeyOf(*layers[i], std::move(signatures[i]), sizeMM));
    shared.outlines.push_back(sharedOutline(*layers[i], shared.keys.back(), store));
  }
  return shared;
}

// The tab on a resolved outline, from the store when it was built on that outline with the
// same settings before.
std::shared_ptr<const SharedPeelTab> sharedTab(const CutPath& outline, const LayerOutlineKey& key,
                                               const PeelTab& settings,
                                               ResolvedCutsCacheStore& store) {
  const PeelTabKey tabKey{key, settings.radiusMM, settings.lateralOffsetMM};
  if (auto cached = store.peelTab(tabKey)) return cached;
  // Whatever resolve() answers is stored, and the callers test the tab inside before using it.
  return store.storePeelTab(
      tabKey, {PeelTab::resolve(outline, {key.widthMM, key.heightMM}, settings.radiusMM,
                                settings.lateralOffsetMM)});
}

}  // namespace

// Works on copies, leaving the sticker as it was. The flag and the merged outline stay in the
// copy, so its signature still records both.
std::vector<StickerCutLayer> effectiveCutLayers(const Sticker& sticker) {
  std::vector<StickerCutLayer> layers = sticker.visibleCutLayers();
  for (StickerCutLayer& layer : layers) {
    if (layer.mergeSingleOutline && layer.mergedOutlinePath) layer.path = *layer.mergedOutlinePath;
  }
  return layers;
}

// Resolves every layer afresh without consulting the store, unlike the path resolvedCuts() takes
// to the same choice.
std::optional<Uuid> peelTabLayerID(const std::vector<StickerCutLayer>& layers,
                                   std::optional<Uuid> preferred, Size sizeMM) {
  std::vector<CutPath> resolved;
  resolved.reserve(layers.size());
  for (const StickerCutLayer& layer : layers) resolved.push_back(layer.resolvedPath(sizeMM));
  return chooseTabLayer(pointersTo(layers), resolved, preferred, sizeMM);
}

// Signs layer.path as it stands, so it expects a layer from effectiveCutLayers(). A raw layer
// whose merged outline is in use would sign its unmerged path and get a different text from the
// one its shared outline is kept under.
std::string layerSignature(const StickerCutLayer& layer) {
  return signatureOf(layer, layer.path);
}

CacheKey cacheKey(const Placement& placement, const Sticker& /*sticker*/,
                  const std::vector<StickerCutLayer>& layers) {
  return keyOf(placement, signaturesOf(pointersTo(layers)));
}

LayerOutlineKey layerOutlineKey(const StickerCutLayer& layer, Size sizeMM) {
  return outlineKeyOf(layer, layerSignature(layer), sizeMM);
}

// For an effective layer this equals the key sharedTab() builds, so it names the same stored tab.
PeelTabKey peelTabKey(const StickerCutLayer& layer, Size sizeMM, const PeelTab& tab) {
  return {layerOutlineKey(layer, sizeMM), tab.radiusMM, tab.lateralOffsetMM};
}

// Signs the effective path, so a layer can be passed straight from the sticker.
std::shared_ptr<const CutPath> layerOutline(const StickerCutLayer& layer, Size sizeMM) {
  return sharedOutline(layer,
                       outlineKeyOf(layer, signatureOf(layer, layer.effectivePath()), sizeMM),
                       ResolvedCutsCacheStore::shared());
}

std::optional<Rect> layerOutlineBounds(const Sticker& sticker, Size sizeMM, Size size) {
  // A straight line or an empty outline has no area and must not stretch the union.
  const auto encloses = [](const Rect& rect) {
    return !rect.isNull() && rect.width > 0 && rect.height > 0;
  };
  // Starting from the null rectangle rather than one at the origin keeps the origin out of the
  // box. If no layer adds anything, it is still null at the end and the answer is nothing.
  Rect united = Rect::null();
  for (const StickerCutLayer* layer : visibleLayers(sticker)) {
    const Rect bounds = layerOutline(*layer, sizeMM)->bounds(size);
    if (encloses(bounds)) united = united.united(bounds);
  }
  if (!encloses(united)) return std::nullopt;
  return united;
}

namespace {

// The box of every anchor and handle of the visible layers' outlines as `outline` gives them;
// `known` is false once it gives none.
StoredNodeBounds nodeBounds(
    const Sticker& sticker,
    const std::function<std::shared_ptr<const CutPath>(const StickerCutLayer&)>& outline) {
  std::vector<Point> points;
  const auto include = [&points](const CutPath& path) {
    for (const Subpath& subpath : path.subpaths) {
      for (const CutNode& node : subpath.nodes) {
        // Handles count as points of their own, so this box can reach beyond the curve they shape.
        points.push_back(node.point);
        if (node.inHandle) points.push_back(*node.inHandle);
        if (node.outHandle) points.push_back(*node.outHandle);
      }
    }
  };
  for (const StickerCutLayer* layer : visibleLayers(sticker)) {
    const std::shared_ptr<const CutPath> path = outline(*layer);
    // One absent outline makes the whole answer unknown, so a box around only some of the layers
    // is never returned.
    if (!path) return {};
    include(*path);
  }
  if (points.empty()) return {true, std::nullopt};
  const Rect box = Rect::enclosing(points);
  // Written as a negated comparison so that a width or height that is not a number is refused
  // along with zero. The answer is still known: there is no box.
  if (!(box.width > 0) || !(box.height > 0)) return {true, std::nullopt};
  return {true, box};
}

}  // namespace

std::optional<Rect> layerOutlineNodeBounds(const Sticker& sticker, Size sizeMM) {
  const bool sized = sizeMM.width > 0 && sizeMM.height > 0;
  return nodeBounds(sticker,
                    [&](const StickerCutLayer& layer) {
                      // With no area to resolve at, the layer's own path is measured, copied into
                      // a shared pointer so that both branches give one type.
                      return sized ? layerOutline(layer, sizeMM)
                                   : std::make_shared<const CutPath>(layer.path);
                    })
      .box;
}

StoredNodeBounds storedLayerOutlineNodeBounds(const Sticker& sticker, Size sizeMM) {
  // An empty size needs no outline from the store, so the answer is known at once.
  if (!(sizeMM.width > 0 && sizeMM.height > 0))
    return {true, layerOutlineNodeBounds(sticker, sizeMM)};
  ResolvedCutsCacheStore& store = ResolvedCutsCacheStore::shared();
  return nodeBounds(sticker, [&](const StickerCutLayer& layer) {
    return store.layerOutline(
        outlineKeyOf(layer, signatureOf(layer, layer.effectivePath()), sizeMM));
  });
}

std::vector<ResolvedPlacementCut> resolvedCuts(const Placement& placement, const Sticker& sticker) {
  const Size size = placement.sizeMM();
  const std::vector<const StickerCutLayer*> layers = visibleLayers(sticker);
  std::vector<std::string> signatures = signaturesOf(layers);
  // Built before the signatures are moved into sharedOutlines() below, which leaves them empty.
  CacheKey key = keyOf(placement, signatures);
  ResolvedCutsCacheStore& store = ResolvedCutsCacheStore::shared();
  if (auto cached = store.cuts(key)) return std::move(*cached);

  auto [outlineKeys, resolved] = sharedOutlines(layers, std::move(signatures), size, store);

  // The choice only matters when a tab can be built, so it is skipped otherwise.
  std::optional<Uuid> tabLayer;
  if (hasEnabledTab(placement) && largeEnoughForTab(size)) {
    tabLayer = chooseTabLayer(layers, resolved, placement.peelTabLayerID, size);
  }

  std::vector<ResolvedPlacementCut> cuts;
  std::optional<ResolvedPeelTab> tabGeometry;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const StickerCutLayer& layer = *layers[i];
    // A perforated layer carrying the tab followed by a plain layer gives three cuts: the tab's
    // perforated outline, its chord, then the plain layer's outline.
    if (tabLayer && layer.id == *tabLayer) {
      const auto shared = sharedTab(*resolved[i], outlineKeys[i], *placement.peelTab, store);
      if (const std::optional<ResolvedPeelTab>& tab = shared->tab) {
        cuts.push_back({true, tab->perfPath, layer.id, layer.name});
        // The chord is a kiss cut, hence false, and has no layer id.
        cuts.push_back({false, tab->kissChord, std::nullopt, std::string(kChordName)});
        tabGeometry = tab;
        continue;
      }
    }
    // Also reached by the chosen layer when no tab could be built on its outline, so it keeps its
    // ordinary cut instead of vanishing.
    cuts.push_back({layer.perfCut, *resolved[i], layer.id, layer.name});
  }

  // The entry gets a copy of the cuts, as they are returned as well. The tab is stored with them,
  // so storedResolution() can answer both from one entry.
  store.store({std::move(key), cuts, std::move(tabGeometry)});
  return cuts;
}

PlacementResolution resolution(const Placement& placement, const Sticker& sticker) {
  std::vector<ResolvedPlacementCut> cuts = resolvedCuts(placement, sticker);
  // The outlines the cuts were made of are in the store now: the tab costs lookups.
  return {std::move(cuts), resolvedPeelTab(placement, sticker)};
}

CacheKey cacheKey(const Placement& placement, const Sticker& sticker) {
  return keyOf(placement, signaturesOf(visibleLayers(sticker)));
}

std::optional<PlacementResolution> storedResolution(const CacheKey& key) {
  std::optional<CachedResolvedCuts> entry = ResolvedCutsCacheStore::shared().resolved(key);
  if (!entry) return std::nullopt;
  // The tab of the pass that stored the cuts is the one resolvedPeelTab() finds.
  return PlacementResolution{std::move(*entry->cuts), std::move(entry->tabGeometry)};
}

std::optional<ResolvedPeelTab> resolvedPeelTab(const Placement& placement, const Sticker& sticker) {
  if (!hasEnabledTab(placement)) return std::nullopt;
  const Size size = placement.sizeMM();
  // Both tests come before any layer is signed, so a placement that cannot have a tab costs no
  // fingerprints.
  if (!largeEnoughForTab(size)) return std::nullopt;

  const std::vector<const StickerCutLayer*> layers = visibleLayers(sticker);
  std::vector<std::string> signatures = signaturesOf(layers);
  // Made by the same steps as in resolvedCuts(), so a tab stored there is found here.
  const CacheKey key = keyOf(placement, signatures);
  ResolvedCutsCacheStore& store = ResolvedCutsCacheStore::shared();
  if (auto cached = store.tabGeometry(key)) return cached;

  auto [outlineKeys, resolved] = sharedOutlines(layers, std::move(signatures), size, store);
  const std::optional<Uuid> tabLayer =
      chooseTabLayer(layers, resolved, placement.peelTabLayerID, size);
  if (!tabLayer) return std::nullopt;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // The choice is an id, while the outline and its key are reached by index, so the layer is
    // looked up again.
    if (layers[i]->id != *tabLayer) continue;
    const auto shared = sharedTab(*resolved[i], outlineKeys[i], *placement.peelTab, store);
    // Recorded under the placement's key, so that a later call can stop at the lookup above
    // without choosing a layer.
    store.setTabGeometry(shared->tab, key);
    return shared->tab;
  }
  return std::nullopt;
}

}  // namespace glimra::PlacementCutResolver
