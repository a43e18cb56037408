/*
 * Rewrites the cut layers of a sticker: it bakes a layer's margin, rounding and single outline
 * into its path, smooths the path, merges the visible layers into one, or gives a layer a new
 * source. The edits follow one order: find the layer, copy its old state, change it in the
 * library, mark the document if the sticker is placed, and register an undo from the copy. Baking
 * is the one coroutine here, so it alone must check after its waits that the state still exists
 * and the layer is still the one it started from.
 */
#include <QPointer>

#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/cut_layer_lookup.h"

namespace glimra {

namespace {

// The closure owns its copy of the layer, so later edits in the library cannot alter what Undo
// puts back.
void registerLayerRestore(AppState& state, UndoManager* undoManager, const Uuid& stickerID,
                          StickerCutLayer layer, std::optional<Uuid> selectedLayerID,
                          const QString& name) {
  registerGuardedUndo(
      state, undoManager, name,
      [stickerID, layer = std::move(layer), selectedLayerID, undoManager](AppState& self) {
        self.restoreCutLayer(stickerID, layer, selectedLayerID, undoManager);
      });
}

}  // namespace

// The ID is taken by value: a reference could dangle once the coroutine is suspended and its
// caller has gone on.
QCoro::Task<void> AppState::bakeCutPath(Uuid stickerID, double widthMM, double heightMM,
                                        UndoManager* undoManager) {
  // Turns null if the state is destroyed during a wait, so it is checked after each co_await
  // before any member is used.
  const QPointer<AppState> self(this);
  const auto found = editedCutLayer(*this, stickerID);
  if (!found) co_return;
  // A full copy, used three times: as the input of the background work, to detect edits made
  // meanwhile, and as the state Undo restores.
  const StickerCutLayer before = layerAt(library_, *found);
  const Size size{widthMM, heightMM};
  // Traced and grown first, it lands later: from now it is the document's change, and the step
  // that Undo takes back first.
  const std::shared_ptr<PendingEdit> edit = givePendingEdit(
      DocumentWork::Kind::cutPathBaked, QStringLiteral("Bake Path"), undoManager,
      [self, stickerID, widthMM, heightMM, undo = QPointer<UndoManager>(undoManager)] {
        if (self) self->bakeCutPath(stickerID, widthMM, heightMM, undo.data());
      },
      stickerID);
  // A sticker of the user's own library stays when another document is opened, so its bake need
  // not end with this one.
  if (!isDocumentAssetSticker(stickerID)) edit->outlivesItsDocument();

  CutPath base = before.effectivePath();
  if (before.mergeSingleOutline && !before.mergedOutlinePath) {
    // Factor 0 re-outlines the shapes as they are. The gap-bridging factor of a single
    // outline would fill every bay, and a bake must keep the shape it shows.
    auto traced = co_await traceOutlineInBackground({before.path}, size, 0);
    if (!self || edit->isGivenUp()) co_return;
    if (traced) base = std::move(*traced);
  }
  // Grown on the cut pool: a detailed drawing's knife takes seconds.
  CutPath baked = co_await resolvedOn(cutPool_, [before, base = std::move(base), size] {
    return before.resolvedPath(base, size, StickerCutLayer::MarginFinish::smoothed);
  });
  if (!self || edit->isGivenUp()) co_return;
  // Equal paths alone do not mean there is nothing to do: a margin, rounding or single outline
  // still has settings to clear.
  const bool changes =
      before.roundsOrOffsets() || before.mergeSingleOutline || !(baked == before.path);
  if (!changes) co_return;

  // Found again by ID: while the trace ran, layers may have been added, removed or moved.
  // A layer that changed meanwhile keeps the user's newer edit rather than a stale bake.
  const auto at = cutLayerOfFirstSticker(*this, stickerID, before.id);
  if (!at || !(layerAt(library_, *at) == before)) co_return;
  edit->land([&](UndoManager* undo) {
    changeLayer(*this, *at, [&](StickerCutLayer& layer) {
      layer.path = std::move(baked);
      // The baked path already contains the margin and the rounding. Left set, they would apply
      // again: a 2 mm margin would put the cut 4 mm out.
      layer.cutMarginMM = 0;
      layer.cornerRadiusMM = 0;
      layer.mergeSingleOutline = false;
      layer.mergedOutlinePath.reset();
    });
    // The indices count the nodes of the old path and may point at other nodes, or past the end,
    // in the new one.
    editSession_.setSelectedCutPathNodeIndices({});
    markDirtyIfPlaced(stickerID);
    registerLayerRestore(*this, undo, stickerID, before, before.id, QStringLiteral("Bake Path"));
    return true;
  });
}

void AppState::smoothCutPaths(const Uuid& stickerID, UndoManager* undoManager) {
  const auto at = editedCutLayer(*this, stickerID);
  if (!at) return;
  const StickerCutLayer& layer = layerAt(library_, *at);
  const Uuid layerID = layer.id;
  // Copied before the change, since Undo needs the old path after the layer has lost it.
  CutPath before = layer.path;
  CutPath smoothed = before.autoSmoothAll();
  // A path that is already smooth leaves no empty step in the undo history.
  if (smoothed == before) return;
  changeLayer(*this, *at, [&](StickerCutLayer& target) { target.path = std::move(smoothed); });
  editSession_.setSelectedCutPathNodeIndices({});
  markDirtyIfPlaced(stickerID);
  registerPathUndo(*this, undoManager, stickerID, layerID, std::move(before),
                   QStringLiteral("Smooth Path(s)"));
  refreshSingleOutline(stickerID);
}

// The caller supplies the finished union as `path`; this method only replaces the visible layers
// with a single one that carries it.
void AppState::unionCutPaths(const Uuid& stickerID, const CutPath& path, UndoManager* undoManager) {
  const auto location = locateSticker(stickerID);
  if (!location) return;
  const std::vector<StickerCutLayer> layers = library_.stickerAt(*location).cutLayers;

  // The selected layer is kept if it is visible, otherwise the first visible one. With layers 0
  // and 2 visible, selecting 2 keeps 2, while selecting the hidden 1 keeps 0.
  std::optional<std::size_t> kept;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (!layers[i].visible) continue;
    if (!kept) kept = i;
    if (layers[i].id == selectedCutLayerID_) {
      kept = i;
      break;
    }
  }
  if (!kept) return;
  const std::optional<Uuid> selectedBefore = selectedCutLayerID_;

  // Starts from the kept layer, so its ID, name and margin value carry over wherever they are not
  // overwritten below.
  StickerCutLayer merged = layers[*kept];
  merged.path = path;
  merged.visible = true;
  merged.perfCut = false;
  merged.appliesCutMargin = true;
  merged.kind = StickerCutLayer::Kind::imageTrace;
  merged.mergeSingleOutline = false;
  merged.mergedOutlinePath.reset();

  // The hidden layers keep their order; the merged one stands where the kept one was among them.
  std::vector<StickerCutLayer> result;
  // Counts the hidden layers ahead of the kept one, which is the insertion index in `result`. For
  // hidden, visible, hidden, visible with index 3 kept, the count is 2 and the merged layer goes
  // last; with index 1 kept it is 1, between the two hidden ones.
  std::size_t hiddenBefore = 0;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].visible) continue;
    result.push_back(layers[i]);
    if (i < *kept) ++hiddenBefore;
  }
  // Read before `merged` is moved from on the next line.
  const Uuid keptID = merged.id;
  result.insert(result.begin() + static_cast<std::ptrdiff_t>(hiddenBefore), std::move(merged));

  updateSticker(*location, [&](Sticker& sticker) { sticker.cutLayers = std::move(result); });
  setSelectedCutLayerID(keptID);
  editSession_.setSelectedCutPathNodeIndices({});
  markDirtyIfPlaced(stickerID);
  registerGuardedUndo(*this, undoManager, QStringLiteral("Union Cut Paths"),
                      [stickerID, layers, selectedBefore, undoManager](AppState& self) {
                        self.restoreCutLayers(stickerID, layers, selectedBefore, undoManager);
                      });
}

// Swaps the layer list and selection with the given ones and registers the reverse swap, so the
// same method serves Undo and Redo. If the sticker is gone, nothing is registered and the chain
// ends.
void AppState::restoreCutLayers(const Uuid& stickerID, std::vector<StickerCutLayer> layers,
                                std::optional<Uuid> selectedLayerID, UndoManager* undoManager) {
  const auto location = locateSticker(stickerID);
  if (!location) return;
  std::vector<StickerCutLayer> current = library_.stickerAt(*location).cutLayers;
  const std::optional<Uuid> selectedBefore = selectedCutLayerID_;
  updateSticker(*location, [&](Sticker& sticker) { sticker.cutLayers = std::move(layers); });
  setSelectedCutLayerID(selectedLayerID);
  markDirtyIfPlaced(stickerID);
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Union Cut Paths"),
      [stickerID, current = std::move(current), selectedBefore, undoManager](AppState& self) {
        self.restoreCutLayers(stickerID, current, selectedBefore, undoManager);
      });
}

void AppState::resetCutPath(const Uuid& stickerID, const CutPath& path, const QString& actionName,
                            UndoManager* undoManager) {
  const auto at = editedCutLayer(*this, stickerID);
  if (!at) return;
  const StickerCutLayer before = layerAt(library_, *at);
  const std::optional<Uuid> selectedBefore = selectedCutLayerID_;
  changeLayer(*this, *at, [&](StickerCutLayer& layer) {
    layer.path = path;
    layer.appliesCutMargin = false;
    layer.cutMarginMM = 0;
    // Any path other than the unit ellipse is recorded as a rectangle, so callers should pass only
    // these two shapes.
    layer.kind = path == CutPath::unitEllipse() ? StickerCutLayer::Kind::ellipse
                                                : StickerCutLayer::Kind::rectangle;
    layer.mergeSingleOutline = false;
    layer.mergedOutlinePath.reset();
    // Named by position, counted from one: the layer at index 0 becomes "Cut 1".
    layer.name = "Cut " + std::to_string(at->layer + 1);
  });
  markDirtyIfPlaced(stickerID);
  registerLayerRestore(*this, undoManager, stickerID, before, selectedBefore, actionName);
}

// Runs several setters as one action: the layer is copied before the first of them, and a single
// undo step restores it whole. Without `marginMM` the margin value is left as it is.
void AppState::changeCutLayerSource(const Uuid& stickerID, const Uuid& layerID,
                                    StickerCutLayer::Kind kind, const CutPath& path,
                                    bool appliesCutMargin, std::optional<double> marginMM,
                                    const QString& actionName, UndoManager* undoManager) {
  const auto at = cutLayerOfFirstSticker(*this, stickerID, layerID);
  if (!at) return;
  const StickerCutLayer before = layerAt(library_, *at);
  const std::optional<Uuid> selectedBefore = selectedCutLayerID_;
  setCutLayerPath(stickerID, layerID, path);
  setCutLayerAppliesMargin(stickerID, layerID, appliesCutMargin);
  if (marginMM) setCutLayerMargin(stickerID, layerID, *marginMM);
  setCutLayerKind(stickerID, layerID, kind);
  markDirtyIfPlaced(stickerID);
  refreshSingleOutline(stickerID);
  const auto after = cutLayerOfFirstSticker(*this, stickerID, layerID);
  // Compared only after all the setters and the outline refresh, so a call that leaves the layer
  // equal adds no undo step.
  if (after && layerAt(library_, *after) == before) return;
  registerLayerRestore(*this, undoManager, stickerID, before, selectedBefore, actionName);
}

}  // namespace glimra
