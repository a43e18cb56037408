#include "geometry/deferred_cut_resolver.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/hashing.h"

namespace glimra {
namespace {

// Past this many slots known, those that wait for nothing are forgotten: their next
// resolution stands in with plain outlines rather than their last cut.
constexpr std::size_t kSlotsKept = 512;

// What stands in for a placement none of whose cuts has landed yet: its layers' outlines as
// drawn, neither rounded nor grown, and no peel tab.
PlacementCutResolver::PlacementResolution plainResolution(const Sticker& sticker) {
  PlacementCutResolver::PlacementResolution plain;
  for (const StickerCutLayer& layer : sticker.cutLayers) {
    if (!layer.visible) continue;
    plain.cuts.push_back({layer.perfCut, layer.effectivePath(), layer.id, layer.name});
  }
  return plain;
}

// The box around the cuts as PlacementCutResolver::layerOutlineBounds() measures outlines.
std::optional<Rect> unitedBounds(const std::vector<ResolvedPlacementCut>& cuts,
                                 const Sticker& sticker, Size size) {
  const auto encloses = [](const Rect& rect) {
    return !rect.isNull() && rect.width > 0 && rect.height > 0;
  };
  const auto visible = [&sticker](const ResolvedPlacementCut& cut) {
    return std::any_of(sticker.cutLayers.begin(), sticker.cutLayers.end(),
                       [&cut](const StickerCutLayer& layer) {
                         return layer.visible && layer.id == cut.sourceLayerID;
                       });
  };
  Rect united = Rect::null();
  for (const ResolvedPlacementCut& cut : cuts) {
    if (!visible(cut)) continue;
    const Rect bounds = cut.path.bounds(size);
    if (encloses(bounds)) united = united.united(bounds);
  }
  if (!encloses(united)) return std::nullopt;
  return united;
}

// The placement and sticker whose cuts are the sticker's layers' shared outlines, one for
// each, with no peel tab.
std::pair<Placement, Sticker> outlinesOnly(const Placement& placement, const Sticker& sticker) {
  Placement untabbed = placement;
  untabbed.peelTab.reset();
  untabbed.peelTabLayerID.reset();
  Sticker shown = sticker;
  for (StickerCutLayer& layer : shown.cutLayers) layer.visible = true;
  return {std::move(untabbed), std::move(shown)};
}

}  // namespace

std::size_t DeferredCutResolver::SlotKeyHash::operator()(const SlotKey& key) const noexcept {
  return hashValues(key.placementID, static_cast<int>(key.asker));
}

DeferredCutResolver::DeferredCutResolver(QThreadPool* pool, QObject* parent)
    : QObject(parent), pool_(pool) {}

DeferredCutResolver::~DeferredCutResolver() {
  // Work not started yet is not started at all; what runs lands on nobody.
  for (auto& [key, pending] : pending_) pending.wanted->store(false);
}

DeferredCutResolver::Answer DeferredCutResolver::resolution(CutAsker asker,
                                                            const Placement& placement,
                                                            const Sticker& sticker) {
  if (!pool_) {
    return {
        std::make_shared<const Resolution>(PlacementCutResolver::resolution(placement, sticker)),
        true};
  }
  const Key key = PlacementCutResolver::cacheKey(placement, sticker);
  if (slots_.size() > kSlotsKept) forgetIdleSlots();
  Slot& slot = slots_[SlotKey{placement.id, asker}];
  if (slot.stickerID != sticker.id) {
    // Another sticker's cut stands in for nothing.
    if (slot.wanted) unwant(*slot.wanted);
    slot = Slot{sticker.id, std::nullopt, std::nullopt, nullptr};
  }
  if (slot.shownKey == key) {
    if (slot.wanted) unwant(*std::exchange(slot.wanted, std::nullopt));
    return {slot.shown, true};
  }
  // While its own is on its way the store is not looked in again: it would copy every path.
  if (slot.wanted != key) {
    if (auto stored = PlacementCutResolver::storedResolution(key)) {
      if (slot.wanted) unwant(*std::exchange(slot.wanted, std::nullopt));
      slot.shown = std::make_shared<const Resolution>(std::move(*stored));
      slot.shownKey = key;
      return {slot.shown, true};
    }
    want(slot, key, placement, sticker);
  }
  if (!slot.shown) slot.shown = shareOf(sticker, key).plain;
  return {slot.shown, false};
}

const DeferredCutResolver::StickerShare& DeferredCutResolver::shareOf(const Sticker& sticker,
                                                                      const Key& key) {
  if (shares_.size() > kSlotsKept) shares_.clear();
  StickerShare& share = shares_[sticker.id];
  if (!share.sticker || share.signature != key.resolvedLayerSignature) {
    share = {key.resolvedLayerSignature, std::make_shared<const Sticker>(sticker),
             std::make_shared<const Resolution>(plainResolution(sticker))};
  }
  return share;
}

DeferredCutResolver::Answer DeferredCutResolver::layerOutlines(CutAsker asker,
                                                               const Placement& placement,
                                                               const Sticker& sticker) {
  const auto [untabbed, shown] = outlinesOnly(placement, sticker);
  return resolution(asker, untabbed, shown);
}

DeferredCutResolver::Bounds DeferredCutResolver::layerOutlineBounds(CutAsker asker,
                                                                    const Placement& placement,
                                                                    const Sticker& sticker) {
  const Answer answer = layerOutlines(asker, placement, sticker);
  return {unitedBounds(answer.resolution->cuts, sticker, placement.size), answer.exact};
}

bool DeferredCutResolver::isSettled() const {
  return std::none_of(slots_.begin(), slots_.end(),
                      [](const auto& slot) { return slot.second.wanted.has_value(); });
}

void DeferredCutResolver::want(Slot& slot, const Key& key, const Placement& placement,
                               const Sticker& sticker) {
  if (slot.wanted == key) return;
  if (slot.wanted) unwant(*slot.wanted);
  slot.wanted = key;
  auto [found, added] = pending_.try_emplace(key);
  Pending& pending = found->second;
  ++pending.wanters;
  if (added) {
    pending.placement = placement;
    pending.sticker = shareOf(sticker, key).sticker;
    start(key, pending);
  } else {
    // Given up before it started, and wanted again: it starts after all.
    pending.wanted->store(true);
  }
}

void DeferredCutResolver::unwant(const Key& key) {
  const auto found = pending_.find(key);
  if (found == pending_.end()) return;
  if (--found->second.wanters == 0) found->second.wanted->store(false);
}

void DeferredCutResolver::start(const Key& key, Pending& pending) {
  pending.wanted = std::make_shared<std::atomic<bool>>(true);
  QtConcurrent::run(pool_,
                    [wanted = pending.wanted, placement = pending.placement,
                     sticker = pending.sticker]() -> std::optional<Resolution> {
                      if (!wanted->load()) return std::nullopt;
                      return PlacementCutResolver::resolution(placement, *sticker);
                    })
      .then(this, [this, key](std::optional<Resolution> resolution) {
        arrived(key, std::move(resolution));
      });
}

void DeferredCutResolver::arrived(const Key& key, std::optional<Resolution> resolution) {
  const auto found = pending_.find(key);
  if (found == pending_.end()) return;
  if (!resolution) {
    // It was given up before it started; wanted again since, it runs now.
    if (found->second.wanters > 0) {
      start(key, found->second);
    } else {
      pending_.erase(found);
    }
    return;
  }
  pending_.erase(found);
  const auto shared = std::make_shared<const Resolution>(std::move(*resolution));
  std::vector<SlotKey> told;
  for (auto& [slotKey, slot] : slots_) {
    if (slot.wanted != key) continue;
    slot.wanted.reset();
    slot.shown = shared;
    slot.shownKey = key;
    told.push_back(slotKey);
  }
  // A resolution every asker has moved on from is dropped: the store keeps it anyway. Those
  // told may ask again at once, which changes the slots: they are told once the slots are
  // left alone.
  for (const SlotKey& slotKey : told) emit landed(slotKey.placementID, slotKey.asker);
}

void DeferredCutResolver::forgetIdleSlots() {
  std::erase_if(slots_, [](const auto& slot) { return !slot.second.wanted; });
}

}  // namespace glimra
