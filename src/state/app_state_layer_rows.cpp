/*
 * Edits one cut layer, crop flag or placement at a time and registers the inverse of each change.
 * The setters look their target up by ID and leave without an undo step when it is gone or already
 * has the wanted value. Turning the single outline on is the one edit that finishes later: a
 * coroutine traces a copy of the layer and applies the result only if the layer's shapes are still
 * the same. The undo closures carry IDs and copied values, not pointers into the library or the
 * placement list, because either may have changed by the time they run.
 */
#include <QPointer>
#include <algorithm>
#include <exception>
#include <vector>

#include <qcoro/qcorotask.h>

#include "geometry/auto_tracer.h"
#include "geometry/outline_union.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/cut_layer_lookup.h"
#include "state/placement_index.h"
#include "state/placements_undo.h"

namespace glimra {

namespace {

// How far the single outline reaches out to join a layer's shapes, as a fraction of the
// traced raster's larger side.
constexpr double kSingleOutlineFactor = 0.045;

// Takes the layer as it was before the change, so undoing writes that copy back whole. The way
// forward again comes from restoreCutLayer, which registers its own opposite.
void registerRestore(AppState& state, UndoManager* undoManager, const Uuid& stickerID,
                     const StickerCutLayer& kept, std::optional<Uuid> keptSelectedLayerID) {
  registerGuardedUndo(state, undoManager, QStringLiteral("Single Outline"),
                      [stickerID, kept, keptSelectedLayerID, undoManager](AppState& self) {
                        self.restoreCutLayer(stickerID, kept, keptSelectedLayerID, undoManager);
                      });
}

// Traces the layer's shapes into one outline on the shared tracer and applies it when the
// state, the sticker and the layer are all still there.
QCoro::Task<void> mergeIntoSingleOutline(QPointer<AppState> state, StickerCutLayer kept,
                                         Size reference, Uuid stickerID,
                                         std::optional<Uuid> keptSelectedLayerID,
                                         QPointer<UndoManager> undoManager) {
  // Runs before the first suspension, while the caller's state is still alive, so the pointer
  // needs no test here. After the co_await it does.
  const DocumentWork::Hold work =
      state->holdStickerWork(DocumentWork::Kind::cutPathTraced, stickerID);
  std::optional<CutPath> merged;
  try {
    // The closure owns copies of the path and the size, so the trace reads nothing from the state,
    // which may be edited or destroyed meanwhile.
    merged =
        co_await AutoTracer::shared().run([paths = std::vector<CutPath>{kept.path}, reference] {
          return traceOutline(paths, reference.width, reference.height, kSingleOutlineFactor);
        });
  } catch (const std::exception&) {
    co_return;  // nothing traced: the layer stays as it is
  }
  if (!state || !merged || !state->mayChangeSticker(work, stickerID)) co_return;
  // Looked up again by ID, since layers may have been added, removed or moved during the trace and
  // an earlier position could name another layer.
  const auto at = cutLayerOfFirstSticker(*state, stickerID, kept.id);
  if (!at) co_return;
  // Shapes edited meanwhile (one deleted, say) are not the ones this outline joins.
  if (!(layerAt(state->library(), *at).path == kept.path)) co_return;
  const DocumentWork::Hold::Landing landing(work);
  // The flag goes on only once there is an outline to go with it, so a trace that fails leaves the
  // layer as it was.
  changeLayer(*state, *at, [](StickerCutLayer& layer) { layer.mergeSingleOutline = true; });
  changeLayer(*state, *at, [&](StickerCutLayer& layer) { layer.mergedOutlinePath = merged; });
  // The selected indices count nodes of the outline shown before, and the new one may have fewer
  // or other nodes.
  state->editSession().setSelectedCutPathNodeIndices({});
  state->markDirtyIfPlaced(stickerID);
  registerRestore(*state, undoManager.data(), stickerID, kept, keptSelectedLayerID);
}

}  // namespace

// Turning the outline off takes effect before this returns. Turning it on only starts the trace,
// and both the change and its undo step come when the trace lands. Without a layer ID it takes the
// selected layer, else the sticker's first.
void AppState::setSingleOutline(bool enabled, const Uuid& stickerID, std::optional<Uuid> layerID,
                                UndoManager* undoManager) {
  const auto location = locateSticker(stickerID);
  if (!location) return;
  const Sticker& owner = library().stickerAt(*location);
  if (!layerID) layerID = selectedCutLayerID();
  if (!layerID) {
    if (owner.cutLayers.empty()) return;
    layerID = owner.cutLayers.front().id;
  }
  const auto at = cutLayerOfFirstSticker(*this, stickerID, *layerID);
  if (!at) return;
  // A copy, not a reference: the layer is changed below, and the undo needs its former flag, path
  // and outline.
  const StickerCutLayer kept = owner.cutLayers[at->layer];
  if (kept.mergeSingleOutline == enabled) return;
  const std::optional<Uuid> keptSelectedLayerID = selectedCutLayerID();

  if (!enabled) {
    changeLayer(*this, *at, [](StickerCutLayer& layer) { layer.mergeSingleOutline = false; });
    changeLayer(*this, *at, [](StickerCutLayer& layer) { layer.mergedOutlinePath.reset(); });
    editSession_.setSelectedCutPathNodeIndices({});
    markDirtyIfPlaced(stickerID);
    registerRestore(*this, undoManager, stickerID, kept, keptSelectedLayerID);
    return;
  }

  using Kind = StickerCutLayer::Kind;
  // These kinds, and paths with fewer than two subpaths, have no separate shapes to join, so the
  // flag stays off.
  if (kept.kind == Kind::rectangle || kept.kind == Kind::ellipse) return;
  if (kept.path.subpaths.size() < 2) return;

  // The outline is traced at the proportions the sticker is shown at: the placement being
  // edited, else its first placement, else a square.
  Size reference{1, 1};
  const auto editing = editSession_.pathEditPlacementID();
  const auto shown =
      std::find_if(placements().begin(), placements().end(), [&](const Placement& placement) {
        // Both conditions count: a path edit open on another sticker's placement must not lend its
        // proportions to this one.
        return editing && placement.id == *editing && placement.stickerID == stickerID;
      });
  const auto first = std::find_if(placements().begin(), placements().end(),
                                  [&](const Placement& p) { return p.stickerID == stickerID; });
  if (shown != placements().end()) {
    reference = shown->size;
  } else if (first != placements().end()) {
    reference = first->size;
  }
  // Runs on by itself; it holds the state and the undo manager weakly.
  mergeIntoSingleOutline(QPointer<AppState>(this), kept, reference, stickerID, keptSelectedLayerID,
                         QPointer<UndoManager>(undoManager));
}

// Swaps the given layer and selection with the present ones and registers the same call with what
// it replaced. Undo and redo thus alternate through this one method for as long as the layer
// exists; once it is gone the step does nothing and registers nothing.
void AppState::restoreCutLayer(const Uuid& stickerID, const StickerCutLayer& layer,
                               std::optional<Uuid> selectedCutLayerID, UndoManager* undoManager) {
  const auto at = cutLayerOfFirstSticker(*this, stickerID, layer.id);
  if (!at) return;
  // Copied before the assignment below overwrites it, or the redo would restore the layer just
  // written.
  const StickerCutLayer current = layerAt(library(), *at);
  const std::optional<Uuid> currentSelected = this->selectedCutLayerID();
  changeLayer(*this, *at, [&](StickerCutLayer& target) { target = layer; });
  setSelectedCutLayerID(selectedCutLayerID);
  editSession_.setSelectedCutPathNodeIndices({});
  markDirtyIfPlaced(stickerID);
  // Runs as the undo or redo of a step whose name it keeps: the single outline, a bake, a reset.
  registerGuardedUndo(*this, undoManager,
                      [stickerID, current, currentSelected, undoManager](AppState& self) {
                        self.restoreCutLayer(stickerID, current, currentSelected, undoManager);
                      });
}

// Its own inverse: the undo calls it with the old value, and that call registers the way back.
void AppState::setCropToCutLine(bool enabled, const Uuid& stickerID, UndoManager* undoManager) {
  const auto location = locateSticker(stickerID);
  if (!location) return;
  const bool old = library().stickerAt(*location).cropRasterToCutLine;
  if (old == enabled) return;
  updateSticker(*location, [&](Sticker& sticker) { sticker.cropRasterToCutLine = enabled; });
  markDirtyIfPlaced(stickerID);
  registerGuardedUndo(*this, undoManager, QStringLiteral("Crop to Cut Line"),
                      [stickerID, old, undoManager](AppState& self) {
                        self.setCropToCutLine(old, stickerID, undoManager);
                      });
}

bool AppState::hasVisiblePlacements() const {
  return std::any_of(placements().begin(), placements().end(),
                     [](const Placement& placement) { return placement.visible; });
}

void AppState::setPlacementVisible(const Uuid& id, bool visible, UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  const bool old = placements()[*index].visible;
  if (old == visible) return;
  // The index holds only within this call. The undo below captures the ID and searches again,
  // since the order may differ by then.
  updatePlacements([&](std::vector<Placement>& p) { p[*index].visible = visible; });
  registerGuardedUndo(
      *this, undoManager,
      visible ? QStringLiteral("Show Placement") : QStringLiteral("Hide Placement"),
      [id, old, undoManager](AppState& self) { self.setPlacementVisible(id, old, undoManager); });
}

void AppState::deletePlacement(const Uuid& id, UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  // Placement and selection are copied before the erase, which destroys the element and leaves
  // only these copies to undo from.
  const Placement removed = placements()[*index];
  const std::set<Uuid> keptSelection = selection();
  updatePlacements(
      [&](std::vector<Placement>& p) { p.erase(p.begin() + static_cast<std::ptrdiff_t>(*index)); });
  std::set<Uuid> next = selection();
  next.erase(id);
  setSelection(std::move(next));
  registerRedoablePlacementsUndo(*this, undoManager, QStringLiteral("Delete Placement"),
                                 [at = *index, removed, keptSelection](AppState& self) {
                                   self.undoDeletePlacement(at, removed, keptSelection);
                                 });
}

void AppState::undoDeletePlacement(std::size_t index, const Placement& placement,
                                   std::set<Uuid> selection) {
  updatePlacements([&](std::vector<Placement>& p) {
    // Clamped because the list may be shorter than at the deletion: index 5 in a list of 3 inserts
    // at the end, where an iterator beyond it would be undefined behaviour.
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(std::min(index, p.size())), placement);
  });
  setSelection(std::move(selection));
}

}  // namespace glimra
