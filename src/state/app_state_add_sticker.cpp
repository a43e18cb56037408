/*
 * Puts stickers on the layout and works out the peel tab a new placement starts with. addSticker
 * builds the placement, has the default tab put on it, adds it with undo and announces it, then
 * may turn on the sticker's single outline. sizePlacingFromImage later swaps the size used at
 * placing for another and works out the default tab again with the same helper. The user defaults
 * behind both are read afresh at each call.
 */
#include <algorithm>
#include <optional>

#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/placement_index.h"

namespace glimra {

namespace {

constexpr std::string_view kDefaultPeelTabEnabledKey = "defaultPeelTabEnabled";
constexpr std::string_view kDefaultSingleOutlineKey = "defaultSingleOutline";
// The default tab grows with the sticker, within sizes that peel well by hand.
constexpr double kPeelTabRadiusFraction = 0.18;
constexpr double kMinimumDefaultPeelTabRadiusMM = 2;
constexpr double kMaximumDefaultPeelTabRadiusMM = 6;

bool defaultFlag(const UserDefaults& defaults, std::string_view key) {
  return defaults.boolean(key).value_or(false);
}

}  // namespace

void AppState::addSticker(const Uuid& stickerID, Point position, Size size,
                          UndoManager* undoManager) {
  if (layoutLocked()) return;
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = stickerID;
  placement.position = position;
  placement.size = size;
  // The tab goes on before the placement is added, so it is part of what addPlacement receives.
  applyDefaultPeelTab(placement);
  addPlacement(placement, undoManager);
  emit stickerPlaced(placement.id);

  if (!defaultFlag(defaults(), kDefaultSingleOutlineKey)) return;
  const Sticker* placed = sticker(stickerID);
  if (placed == nullptr) return;
  std::optional<Uuid> firstLayer;
  if (!placed->cutLayers.empty()) firstLayer = placed->cutLayers.front().id;
  setSingleOutline(true, stickerID, firstLayer, undoManager);
}

void AppState::sizePlacingFromImage(const Uuid& placementID, Size placedSize, Size size) {
  const auto index = placementIndex(*this, placementID);
  // Acts only while the placement still has the size it was placed with, so a size changed in the
  // meantime is kept.
  if (size == placedSize || !index || placements_[*index].size != placedSize) return;
  const Placement& placed = placements_[*index];
  Placement sized = placed;
  sized.size = size;
  // A tab the user has not changed is the default one for the size without the image.
  Placement asPlaced = placed;
  // Cleared first because applyDefaultPeelTab leaves a placement as it is when no default applies;
  // a tab the user made would then compare equal to itself.
  asPlaced.peelTab.reset();
  asPlaced.peelTabLayerID.reset();
  applyDefaultPeelTab(asPlaced);
  if (asPlaced.peelTab == placed.peelTab && asPlaced.peelTabLayerID == placed.peelTabLayerID) {
    sized.peelTab.reset();
    sized.peelTabLayerID.reset();
    applyDefaultPeelTab(sized);
  }
  updatePlacements([&](std::vector<Placement>& placements) { placements[*index] = sized; });
}

void AppState::applyDefaultPeelTab(Placement& placement) const {
  if (!defaultFlag(defaults(), kDefaultPeelTabEnabledKey)) return;
  const Sticker* owner = sticker(placement.stickerID);
  if (owner == nullptr) return;
  std::optional<Uuid> layer = owner->peelTabLayerID(std::nullopt);
  if (!layer && defaultFlag(defaults(), kDefaultSingleOutlineKey)) {
    layer = owner->outermostPerfCutLayerID();
  }
  if (!layer) return;
  const double reference = peelTabReferenceSizeMM(placement, *owner);
  // A 20 mm reference gives 3.6 mm; 10 mm would give 1.8 and is raised to 2, 50 mm would give 9
  // and is cut to 6.
  placement.peelTab = PeelTab{
      .enabled = true,
      .radiusMM = std::clamp(kPeelTabRadiusFraction * reference, kMinimumDefaultPeelTabRadiusMM,
                             kMaximumDefaultPeelTabRadiusMM),
      .lateralOffsetMM = 0,
  };
  placement.peelTabLayerID = layer;
}

double AppState::peelTabReferenceSizeMM(const Placement& placement, const Sticker& sticker) const {
  const Size sizeMM = placement.sizeMM();
  const double base = std::min(sizeMM.width, sizeMM.height);
  if (!defaultFlag(defaults(), kDefaultSingleOutlineKey)) return base;

  // With single outlines the tab sits on the perforation outline, which may reach beyond
  // the box: measure the outlines' union instead when it is larger.
  std::optional<Rect> united;
  for (const auto& layer : sticker.visibleCutLayers()) {
    if (!layer.perfCut) continue;
    const Rect box = layer.effectivePath().bounds(sizeMM);
    // The negated comparisons also skip a width or height that is not a number.
    if (box.isNull() || !(box.width > 0) || !(box.height > 0)) continue;
    united = united ? united->united(box) : box;
  }
  if (!united) return base;
  // A 40 by 30 box with outlines spanning 46 by 36 gives 36; a span of 60 by 20 leaves it at 30.
  return std::max(base, std::min(united->width, united->height));
}

}  // namespace glimra
