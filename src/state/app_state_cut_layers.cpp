/*
 * Finds, selects, shows, hides and deletes the cut layers of stickers. The lookups turn a sticker
 * ID and a layer ID into a CutLayerLocation, which layerAt reads and changeLayer edits through the
 * library. One selected layer ID serves the whole state, beside a remembered choice per sticker
 * that syncCutLayerSelection can bring back. Showing, hiding and deleting register undo steps that
 * register their own redo when they run.
 */
#include "geometry/placement_cut_resolver.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/cut_layer_lookup.h"

namespace glimra {

namespace {

std::optional<std::size_t> indexOfLayer(const Sticker& sticker, const Uuid& layerID) {
  for (std::size_t i = 0; i < sticker.cutLayers.size(); ++i) {
    if (sticker.cutLayers[i].id == layerID) return i;
  }
  return std::nullopt;
}

// The layer the views show: the selected one when the sticker has it, else the first.
const StickerCutLayer* shownLayer(const Sticker& sticker, const std::optional<Uuid>& selected) {
  if (sticker.cutLayers.empty()) return nullptr;
  if (selected) {
    if (const auto index = indexOfLayer(sticker, *selected)) return &sticker.cutLayers[*index];
  }
  return &sticker.cutLayers.front();
}

}  // namespace

// --- Lookups -----------------------------------------------------------------------------------

std::optional<CutLayerLocation> editedCutLayer(const AppState& state, const Uuid& stickerID) {
  const auto location = state.locateSticker(stickerID);
  if (!location) return std::nullopt;
  const Sticker& sticker = state.library().stickerAt(*location);
  if (sticker.cutLayers.empty()) return std::nullopt;
  // The first layer stands in only when nothing is selected. A selected ID this sticker lacks
  // gives no result, where shownLayer would fall back to the first layer, so an edit does not land
  // on a layer that is not selected.
  const Uuid wanted = state.selectedCutLayerID().value_or(sticker.cutLayers.front().id);
  const auto index = indexOfLayer(sticker, wanted);
  if (!index) return std::nullopt;
  return CutLayerLocation{*location, *index};
}

// Looks only in the sticker locateSticker gives; a layer held by another library entry with the
// same sticker ID takes cutLayerOfAnySticker to find.
std::optional<CutLayerLocation> cutLayerOfFirstSticker(const AppState& state, const Uuid& stickerID,
                                                       const Uuid& layerID) {
  const auto location = state.locateSticker(stickerID);
  if (!location) return std::nullopt;
  const auto index = indexOfLayer(state.library().stickerAt(*location), layerID);
  if (!index) return std::nullopt;
  return CutLayerLocation{*location, *index};
}

std::optional<CutLayerLocation> cutLayerOfAnySticker(const AppState& state, const Uuid& stickerID,
                                                     const Uuid& layerID) {
  for (const StickerLocation location : state.library().locateAll(stickerID)) {
    if (const auto index = indexOfLayer(state.library().stickerAt(location), layerID)) {
      return CutLayerLocation{location, *index};
    }
  }
  return std::nullopt;
}

// The location must come from a lookup on this library with no layers added or removed since: the
// layer index is used unchecked, and the reference points into the library.
const StickerCutLayer& layerAt(const StickerLibrary& library, CutLayerLocation at) {
  return library.stickerAt(at.sticker).cutLayers[at.layer];
}

void changeLayer(AppState& state, CutLayerLocation at,
                 const std::function<void(StickerCutLayer&)>& change) {
  state.updateSticker(at.sticker, [&](Sticker& sticker) { change(sticker.cutLayers[at.layer]); });
}

std::vector<std::size_t> placementsWithPeelTabOnLayer(const AppState& state, const Sticker& sticker,
                                                      const Uuid& layerID) {
  std::vector<std::size_t> affected;
  const auto& placements = state.placements();
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const Placement& placement = placements[i];
    if (placement.stickerID != sticker.id) continue;
    if (!placement.peelTab || !placement.peelTab->enabled) continue;
    // Compares the layer the sticker resolves the tab to, not the stored ID, so a tab without a
    // layer ID of its own can count as well.
    if (sticker.peelTabLayerID(placement.peelTabLayerID) == layerID) affected.push_back(i);
  }
  return affected;
}

// The indices stay good throughout, since the updates clear fields and do not add, remove or move
// placements.
void removePeelTabs(AppState& state, const std::vector<std::size_t>& placementIndices) {
  for (const std::size_t index : placementIndices) {
    state.updatePlacements([&](std::vector<Placement>& list) { list[index].peelTab.reset(); });
    state.updatePlacements(
        [&](std::vector<Placement>& list) { list[index].peelTabLayerID.reset(); });
  }
}

// --- Selection and the shown layer -------------------------------------------------------------

void AppState::beginPathEditing(const Uuid& stickerID, std::optional<Uuid> placementID) {
  editSession_.setPathEditStickerID(stickerID);
  editSession_.setPathEditPlacementID(placementID);
  if (selectedCutLayerID_) return;
  if (const Sticker* found = sticker(stickerID)) {
    setSelectedCutLayerID(
        found->cutLayers.empty() ? std::nullopt : std::optional<Uuid>(found->cutLayers.front().id));
  }
}

void AppState::selectCutLayer(std::optional<Uuid> layerID, const Uuid& stickerID) {
  setSelectedCutLayerID(layerID);
  // Clearing the selection leaves the remembered layer in place, so syncCutLayerSelection can
  // bring it back.
  if (layerID) selectedCutLayerBySticker[stickerID] = *layerID;
  if (editSession_.pathEditStickerID() != stickerID) editSession_.setSelectedCutPathNodeIndices({});
}

void AppState::syncCutLayerSelection() {
  // One selected placement points to its sticker, an empty selection to the sticker selected in
  // the library; with several placements selected there is no target and the layer selection is
  // cleared.
  std::optional<Uuid> target;
  if (selection_.size() == 1) {
    for (const auto& placement : placements_) {
      if (placement.id == *selection_.begin()) {
        target = placement.stickerID;
        break;
      }
    }
  } else if (selection_.empty()) {
    target = selectedLibraryStickerID_;
  }
  if (target) {
    const Sticker* found = sticker(*target);
    const auto remembered = selectedCutLayerBySticker.find(*target);
    // The remembered layer may have been deleted since, so it is looked up in the sticker before
    // use.
    if (found && remembered != selectedCutLayerBySticker.end() &&
        indexOfLayer(*found, remembered->second)) {
      setSelectedCutLayerID(remembered->second);
      return;
    }
  }
  setSelectedCutLayerID(std::nullopt);
}

std::optional<CutPath> AppState::activeCutPath(const Sticker& sticker) const {
  const StickerCutLayer* layer = shownLayer(sticker, selectedCutLayerID_);
  if (!layer) return std::nullopt;
  return layer->path;
}

std::optional<ActiveCutLayerInfo> AppState::activeCutLayerInfo(const Sticker& sticker) const {
  const StickerCutLayer* layer = shownLayer(sticker, selectedCutLayerID_);
  if (!layer) return std::nullopt;
  const std::size_t subpaths = layer->path.subpaths.size();
  // Three subpaths merged into one outline give a subpathCount of 3 and an effectiveSubpathCount
  // of 1; with merging on but no merged path present, both are 3.
  return ActiveCutLayerInfo{
      .id = layer->id,
      .name = layer->name,
      .visible = layer->visible,
      .perfCut = layer->perfCut,
      .cutMarginMM = layer->cutMarginMM,
      .appliesCutMargin = layer->appliesCutMargin,
      .cornerRadiusMM = layer->cornerRadiusMM,
      .kind = layer->kind,
      .canDelete = true,
      .mergeSingleOutline = layer->mergeSingleOutline,
      .subpathCount = subpaths,
      .effectiveSubpathCount = layer->mergeSingleOutline && layer->mergedOutlinePath
                                   ? layer->mergedOutlinePath->subpaths.size()
                                   : subpaths,
  };
}

// --- Layer list --------------------------------------------------------------------------------

void AppState::setCutLayerVisible(const Uuid& stickerID, const Uuid& layerID, bool visible,
                                  UndoManager* undoManager) {
  const auto at = cutLayerOfAnySticker(*this, stickerID, layerID);
  // Stopping when nothing would change also keeps an empty undo step from being registered.
  if (!at || layerAt(library_, *at).visible == visible) return;
  const auto affected =
      placementsWithPeelTabOnLayer(*this, library_.stickerAt(at->sticker), layerID);
  // The tabs as they were, by placement, for the undo of a hide to put back.
  struct KeptTab {
    // Tabs are matched by placement ID, as indices may no longer fit the list when the undo runs.
    Uuid placementID;
    std::optional<PeelTab> tab;
    std::optional<Uuid> layerID;
  };
  std::vector<KeptTab> kept;
  for (const std::size_t index : affected) {
    const Placement& placement = placements_[index];
    kept.push_back({placement.id, placement.peelTab, placement.peelTabLayerID});
  }
  changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.visible = visible; });
  // A hidden layer is not cut, so the tabs it carried go with it.
  if (!visible) removePeelTabs(*this, affected);
  markDirtyIfPlaced(stickerID);
  registerGuardedUndo(
      *this, undoManager,
      visible ? QStringLiteral("Show Cut Layer") : QStringLiteral("Hide Cut Layer"),
      [stickerID, layerID, visible, kept = std::move(kept), undoManager](AppState& self) {
        // Registers the redo.
        self.setCutLayerVisible(stickerID, layerID, !visible, undoManager);
        // Has to follow the call above. When that call hides the layer it clears the tabs, which
        // would wipe out what is put back here. When it shows the layer, it must record the tabs
        // for its redo step before these return; otherwise a redone hide would put them back on
        // the hidden layer.
        self.updatePlacements([&](std::vector<Placement>& list) {
          for (Placement& placement : list) {
            for (const KeptTab& tab : kept) {
              if (placement.id != tab.placementID) continue;
              placement.peelTab = tab.tab;
              placement.peelTabLayerID = tab.layerID;
            }
          }
        });
      });
}

void AppState::deleteCutLayer(const Uuid& stickerID, const Uuid& layerID,
                              UndoManager* undoManager) {
  const auto at = cutLayerOfAnySticker(*this, stickerID, layerID);
  if (!at) return;
  // A copy, because the erase below destroys the layer and the undo needs it whole.
  const StickerCutLayer removed = layerAt(library_, *at);
  updateSticker(at->sticker, [&](Sticker& sticker) {
    sticker.cutLayers.erase(sticker.cutLayers.begin() + static_cast<std::ptrdiff_t>(at->layer));
  });
  markDirtyIfPlaced(stickerID);
  // Left selected, the ID would no longer match a layer of this sticker, and editedCutLayer would
  // find nothing instead of taking the first layer.
  if (selectedCutLayerID_ == layerID) {
    setSelectedCutLayerID(std::nullopt);
    editSession_.endPathEditing();
  }
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Delete Cut Layer"),
      [stickerID, index = at->layer, removed, layerID, undoManager](AppState& self) {
        self.reinsertCutLayer(stickerID, index, removed, layerID);
        // The redo deletes it again, which registers this undo anew.
        registerGuardedUndo(self, undoManager, [stickerID, layerID, undoManager](AppState& again) {
          again.deleteCutLayer(stickerID, layerID, undoManager);
        });
      });
}

void AppState::reinsertCutLayer(const Uuid& stickerID, std::size_t index,
                                const StickerCutLayer& layer, const Uuid& layerID) {
  const bool found = updateSticker(stickerID, [&](Sticker& sticker) {
    auto& layers = sticker.cutLayers;
    // Clamped because the sticker may have fewer layers by now: a layer taken from index 2 goes to
    // index 1, the end, when one layer is left.
    const std::size_t at = std::min(index, layers.size());
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), layer);
  });
  if (!found) return;
  // The layer put back becomes the selected one, whether or not it was when deleted.
  setSelectedCutLayerID(layerID);
}

}  // namespace glimra
