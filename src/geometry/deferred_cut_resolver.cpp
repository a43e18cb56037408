#include "geometry/deferred_cut_resolver.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

#include "platform/hashing.h"

namespace glimra {
namespace {

// Past this many placements known, those that wait for nothing are forgotten: their next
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
std::optional<Rect> unitedBounds(const std::vector<ResolvedPlacementCut>& cuts, Size size) {
  const auto encloses = [](const Rect& rect) {
    return !rect.isNull() && rect.width > 0 && rect.height > 0;
  };
  Rect united = Rect::null();
  for (const ResolvedPlacementCut& cut : cuts) {
    const Rect bounds = cut.path.bounds(size);
    if (encloses(bounds)) united = united.united(bounds);
  }
  if (!encloses(united)) return std::nullopt;
  return united;
}

}  // namespace

std::size_t DeferredCutResolver::SlotKeyHash::operator()(const SlotKey& key) const noexcept {
  return hashValues(key.placementID, key.stickerID, key.size.width, key.size.height);
}

DeferredCutResolver::DeferredCutResolver(QThreadPool* pool, QObject* parent)
    : QObject(parent), pool_(pool) {}

DeferredCutResolver::~DeferredCutResolver() {
  // Work not started yet is not started at all; what runs lands on nobody.
  for (auto& [key, pending] : pending_) pending.wanted->store(false);
}

DeferredCutResolver::Answer DeferredCutResolver::resolution(const Placement& placement,
                                                            const Sticker& sticker) {
  if (!pool_) return {PlacementCutResolver::resolution(placement, sticker), true};
  const Key key = PlacementCutResolver::cacheKey(placement, sticker);
  if (slots_.size() > kSlotsKept) forgetIdleSlots();
  Slot& slot = slots_[SlotKey{placement.id, sticker.id, placement.size}];
  if (!(slot.last && slot.last->key == key)) {
    if (auto stored = PlacementCutResolver::storedResolution(key)) {
      slot.last = Landed{key, std::move(*stored)};
    }
  }
  if (slot.last && slot.last->key == key) {
    if (slot.wanted) unwant(*std::exchange(slot.wanted, std::nullopt));
    return {slot.last->resolution, true};
  }
  want(slot, key, placement, sticker);
  if (slot.last) return {slot.last->resolution, false};
  const auto recent = recent_.find(SlotKey{placement.id, sticker.id, Size{}});
  if (recent != recent_.end()) return {recent->second.resolution, false};
  return {plainResolution(sticker), false};
}

DeferredCutResolver::Answer DeferredCutResolver::layerOutlines(const Placement& placement,
                                                               const Sticker& sticker) {
  // Without a peel tab the cuts are the visible layers' shared outlines, one for each.
  Placement untabbed = placement;
  untabbed.peelTab.reset();
  untabbed.peelTabLayerID.reset();
  Sticker shown = sticker;
  for (StickerCutLayer& layer : shown.cutLayers) layer.visible = true;
  return resolution(untabbed, shown);
}

DeferredCutResolver::Bounds DeferredCutResolver::layerOutlineBounds(const Placement& placement,
                                                                    const Sticker& sticker) {
  Answer answer = layerOutlines(placement, sticker);
  std::erase_if(answer.resolution.cuts, [&sticker](const ResolvedPlacementCut& cut) {
    return std::none_of(sticker.cutLayers.begin(), sticker.cutLayers.end(),
                        [&cut](const StickerCutLayer& layer) {
                          return layer.visible && layer.id == cut.sourceLayerID;
                        });
  });
  return {unitedBounds(answer.resolution.cuts, placement.size), answer.exact};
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
    pending.sticker = sticker;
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
                      return PlacementCutResolver::resolution(placement, sticker);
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
  bool shown = false;
  for (auto& [slotKey, slot] : slots_) {
    if (slot.wanted != key) continue;
    slot.wanted.reset();
    slot.last = Landed{key, *resolution};
    recent_.insert_or_assign(SlotKey{slotKey.placementID, slotKey.stickerID, Size{}}, *slot.last);
    shown = true;
  }
  // A resolution every placement has moved on from is dropped: the store keeps it anyway.
  if (shown) emit landed();
}

void DeferredCutResolver::forgetIdleSlots() {
  std::erase_if(slots_, [](const auto& slot) { return !slot.second.wanted; });
  recent_.clear();
}

}  // namespace glimra
