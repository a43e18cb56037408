/*
 * Holds the path editor's fields and the peel tabs lifted during a margin drag. Suspending
 * switches tabs off through the state and keeps each one with its layer under its placement's ID;
 * restoring hands them back the same way. A map that is not empty is what marks a suspension as
 * held.
 */
#include "state/edit_session.h"

#include <utility>
#include <vector>

#include "state/app_state.h"
#include "state/publish_field.h"

namespace glimra {

EditSession::EditSession(AppState& state) : state_(state) {}

void EditSession::setPathEditStickerID(std::optional<Uuid> value) {
  publishField(this, pathEditStickerID_, std::move(value), &EditSession::pathEditStickerIDChanged);
}

void EditSession::setPathEditPlacementID(std::optional<Uuid> value) {
  publishField(this, pathEditPlacementID_, std::move(value),
               &EditSession::pathEditPlacementIDChanged);
}

void EditSession::setSelectedCutPathNodeIndices(std::set<NodeID> value) {
  publishField(this, selectedCutPathNodeIndices_, std::move(value),
               &EditSession::selectedCutPathNodeIndicesChanged);
}

void EditSession::endPathEditing() {
  setPathEditStickerID(std::nullopt);
  setPathEditPlacementID(std::nullopt);
  setSelectedCutPathNodeIndices({});
}

void EditSession::suspendPeelTabsForMarginDrag(const Uuid& stickerID) {
  if (!marginDragDisabledPeelTabs_.empty()) return;
  std::map<Uuid, SuspendedPeelTab> lifted;
  // A copy, so the loop does not rest on the state's own list while setPeelTab works on it.
  const std::vector<Placement> current = state_.placements();
  for (const Placement& placement : current) {
    // Tabs already off are not kept, so the restore leaves them alone.
    if (placement.stickerID != stickerID || !placement.peelTab || !placement.peelTab->enabled) {
      continue;
    }
    lifted.emplace(placement.id, SuspendedPeelTab{*placement.peelTab, placement.peelTabLayerID});
    PeelTab off = *placement.peelTab;
    off.enabled = false;
    state_.setPeelTab(placement.id, off, placement.peelTabLayerID, nullptr);
  }
  marginDragDisabledPeelTabs_ = std::move(lifted);
}

void EditSession::restorePeelTabsAfterMarginDrag() {
  if (marginDragDisabledPeelTabs_.empty()) return;
  // Emptied before the tabs go back, so a nested restore finds nothing to do.
  const std::map<Uuid, SuspendedPeelTab> lifted = std::exchange(marginDragDisabledPeelTabs_, {});
  for (const auto& [placementID, suspended] : lifted) {
    state_.setPeelTab(placementID, suspended.tab, suspended.layerID, nullptr);
  }
}

}  // namespace glimra
