/*
 * Edits the path of a sticker's cut layer and keeps the outline traced round its shapes in step
 * with it. Live steps change the layer at once without an undo step, and commitCutPathEdit closes
 * them with one; click-like edits and node deletion change the path and register their undo in one
 * call. Path undo goes through setCutLayerPath, which finds the layer by ID, not by selection.
 * Committed edits that keep the outline call refreshSingleOutline, whose background trace is
 * stored only if the layer still holds the path that was traced.
 */
#include <QPointer>
#include <algorithm>
#include <map>

#include "geometry/auto_tracer.h"
#include "geometry/outline_union.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/cut_layer_lookup.h"

namespace glimra {

namespace {

// How far the single outline reaches across the gaps between a layer's shapes.
constexpr double kSingleOutlineFactor = 0.045;

}  // namespace

// The step swaps paths: it saves the layer's current path, puts `before` back and registers itself
// again with the saved one. Undo and redo so alternate between two paths as long as the layer can
// be found by ID.
void registerPathUndo(AppState& state, UndoManager* undoManager, const Uuid& stickerID,
                      std::optional<Uuid> layerID, CutPath before, const QString& name) {
  registerGuardedUndo(
      state, undoManager, name,
      [stickerID, layerID, before = std::move(before), name, undoManager](AppState& self) {
        if (!layerID) return;
        const auto at = cutLayerOfFirstSticker(self, stickerID, *layerID);
        if (!at) return;
        // Copied before setCutLayerPath overwrites it; read afterwards it would equal `before`,
        // and the step back would change nothing.
        CutPath replaced = layerAt(self.library(), *at).path;
        self.setCutLayerPath(stickerID, *layerID, before);
        registerPathUndo(self, undoManager, stickerID, layerID, std::move(replaced), name);
      });
}

namespace {

bool isNodeIn(const CutPath& path, NodeID id) {
  // The subpath is bounds-checked before its nodes are read, so an ID left over from a longer path
  // gives false.
  if (id.subpath < 0 || id.node < 0) return false;
  const auto subpath = static_cast<std::size_t>(id.subpath);
  return subpath < path.subpaths.size() &&
         static_cast<std::size_t>(id.node) < path.subpaths[subpath].nodes.size();
}

// Indexes without a check, so callers test isNodeIn first; the short-circuiting || in their guards
// keeps that order.
std::size_t nodeCountOf(const CutPath& path, NodeID id) {
  return path.subpaths[static_cast<std::size_t>(id.subpath)].nodes.size();
}

// The frame of the click-like edits: `edit` changes a copy of the edited layer's path and
// says whether its guard let it; then the document is marked, the step registered and the
// single outline refreshed.
void clickEdit(AppState& state, const Uuid& stickerID, UndoManager* undoManager,
               const QString& name, const std::function<bool(CutPath&)>& edit) {
  const auto at = editedCutLayer(state, stickerID);
  if (!at) return;
  const StickerCutLayer& layer = layerAt(state.library(), *at);
  // The ID and the old path are copied out before changeLayer, since the undo step needs them once
  // the layer has changed.
  const Uuid layerID = layer.id;
  CutPath before = layer.path;
  CutPath after = before;
  // A refused edit ends here, with no dirty mark and no undo step.
  if (!edit(after)) return;
  changeLayer(state, *at, [&](StickerCutLayer& target) { target.path = std::move(after); });
  state.markDirtyIfPlaced(stickerID);
  registerPathUndo(state, undoManager, stickerID, layerID, std::move(before), name);
  state.refreshSingleOutline(stickerID);
}

// Arguments come by value because the coroutine outlives the call that started it. The QPointer
// turns null if the AppState is destroyed during the trace, so it is tested first after the await.
QCoro::Task<void> runSingleOutlineRefresh(QPointer<AppState> state, Uuid stickerID, Uuid layerID,
                                          CutPath traced, Size size) {
  // Taken before the await, so that mayChangeSticker can be asked with this same hold once the
  // trace is back.
  const DocumentWork::Hold work =
      state->holdStickerWork(DocumentWork::Kind::cutPathTraced, stickerID);
  auto outline = co_await state->traceOutlineInBackground({traced}, size, kSingleOutlineFactor);
  if (!state || !outline || !state->mayChangeSticker(work, stickerID)) co_return;
  // Found again by ID: the library may have changed in every way while the trace ran.
  const auto at = cutLayerOfFirstSticker(*state, stickerID, layerID);
  if (!at) co_return;
  const StickerCutLayer& layer = layerAt(state->library(), *at);
  // Drops a stale result: if a node moved during the trace, the layer's path no longer equals
  // `traced`, and this outline would fit the old shapes.
  if (!layer.mergeSingleOutline || !(layer.path == traced)) co_return;
  const DocumentWork::Hold::Landing landing(work);
  changeLayer(*state, *at,
              [&](StickerCutLayer& target) { target.mergedOutlinePath = std::move(*outline); });
  state->markDirtyIfPlaced(stickerID);
}

}  // namespace

// An installed outlineTracer takes the job over. Otherwise the closure owns the moved paths and
// plain values, so it reads nothing from the AppState while it runs.
QCoro::Task<std::optional<CutPath>> AppState::traceOutlineInBackground(std::vector<CutPath> paths,
                                                                       Size size, double factor) {
  if (outlineTracer) return outlineTracer(std::move(paths), size, factor);
  return AutoTracer::shared().run([paths = std::move(paths), size, factor] {
    return traceOutline(paths, size.width, size.height, factor);
  });
}

// --- Live steps ------------------------------------------------------------------------------

void AppState::moveCutPathNode(const Uuid& stickerID, NodeID node, Point to) {
  // A live step neither marks the document nor registers an undo; commitCutPathEdit does both when
  // the edit ends.
  const auto at = editedCutLayer(*this, stickerID);
  if (!at) return;
  changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.path.moveNode(node, to); });
}

void AppState::moveCutPathNodes(const Uuid& stickerID, const std::map<NodeID, Point>& positions) {
  for (const auto& [node, to] : positions) moveCutPathNode(stickerID, node, to);
}

void AppState::moveCutPathHandle(const Uuid& stickerID, NodeID node, bool outHandle, bool symmetric,
                                 Point to) {
  const auto at = editedCutLayer(*this, stickerID);
  // The lambda below indexes subpath and node directly, so a node that is not in the path must be
  // turned away here.
  if (!at || !isNodeIn(layerAt(library_, *at).path, node)) return;
  changeLayer(*this, *at, [&](StickerCutLayer& layer) {
    CutNode& target = layer.path.subpaths[static_cast<std::size_t>(node.subpath)]
                          .nodes[static_cast<std::size_t>(node.node)];
    auto& chosen = outHandle ? target.outHandle : target.inHandle;
    auto& opposite = outHandle ? target.inHandle : target.outHandle;
    chosen = to;
    // Mirrors the other handle through the node: with the point at (10, 10) and `to` at (14, 12),
    // it lands on (6, 8). A missing opposite handle is not created.
    if (symmetric && opposite) opposite = target.point * 2 - to;
  });
  markDirtyIfPlaced(stickerID);
}

void AppState::setActiveCutPath(const Uuid& stickerID, const CutPath& path) {
  const auto at = editedCutLayer(*this, stickerID);
  // An equal path returns early and so keeps the outline; a different one drops it, because it was
  // traced from the old shapes.
  if (!at || layerAt(library_, *at).path == path) return;
  changeLayer(*this, *at, [&](StickerCutLayer& layer) {
    layer.path = path;
    layer.mergedOutlinePath.reset();
  });
  markDirtyIfPlaced(stickerID);
}

// `before` is the path from before the first live step, so one undo takes back the whole run of
// steps. The layer already holds the new path; nothing is written to it here.
void AppState::commitCutPathEdit(const Uuid& stickerID, const CutPath& before,
                                 UndoManager* undoManager) {
  const std::optional<Uuid> layerID = selectedCutLayerID_;
  markDirtyIfPlaced(stickerID);
  registerPathUndo(*this, undoManager, stickerID, layerID, before, QStringLiteral("Edit Path"));
  refreshSingleOutline(stickerID);
}

void AppState::setCutLayerPath(const Uuid& stickerID, const Uuid& layerID, const CutPath& path) {
  const auto at = cutLayerOfFirstSticker(*this, stickerID, layerID);
  if (!at || layerAt(library_, *at).path == path) return;
  changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.path = path; });
  changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.mergedOutlinePath.reset(); });
  markDirtyIfPlaced(stickerID);
}

// --- Click-like edits --------------------------------------------------------------------------

void AppState::toggleNodeSmooth(const Uuid& stickerID, NodeID node, UndoManager* undoManager) {
  clickEdit(*this, stickerID, undoManager, QStringLiteral("Toggle Smooth"), [&](CutPath& path) {
    // A node outside the path, or the lone node of its subpath, is refused.
    if (!isNodeIn(path, node) || nodeCountOf(path, node) < 2) return false;
    path.toggleNodeSmooth(static_cast<std::size_t>(node.subpath),
                          static_cast<std::size_t>(node.node));
    return true;
  });
}

void AppState::insertCutPathNode(const Uuid& stickerID, NodeID segment, double t,
                                 UndoManager* undoManager) {
  clickEdit(*this, stickerID, undoManager, QStringLiteral("Add Point"), [&](CutPath& path) {
    // A segment needs two nodes, so a subpath with one has nothing to split.
    if (!isNodeIn(path, segment) || nodeCountOf(path, segment) < 2) return false;
    path.splitSegment(static_cast<std::size_t>(segment.subpath),
                      static_cast<std::size_t>(segment.node), t);
    return true;
  });
}

void AppState::deleteCutPathNode(const Uuid& stickerID, NodeID node, UndoManager* undoManager) {
  clickEdit(*this, stickerID, undoManager, QStringLiteral("Delete Point"), [&](CutPath& path) {
    // A subpath keeps at least three nodes.
    if (!isNodeIn(path, node) || nodeCountOf(path, node) < 4) return false;
    auto& nodes = path.subpaths[static_cast<std::size_t>(node.subpath)].nodes;
    // With four nodes one may go and three stay; with three the guard has already refused.
    nodes.erase(nodes.begin() + node.node);
    return true;
  });
}

// Works on a copy of the path and writes it back once, so the whole selection is one undo step.
// Unlike deleteCutPathNode it may remove an entire subpath.
void AppState::deleteSelectedCutPathNodes(const Uuid& stickerID, const std::set<NodeID>& nodes,
                                          UndoManager* undoManager) {
  if (nodes.empty()) return;
  const auto at = editedCutLayer(*this, stickerID);
  if (!at) return;
  const StickerCutLayer& layer = layerAt(library_, *at);
  const Uuid layerID = layer.id;
  CutPath before = layer.path;
  CutPath after = before;

  // Highest subpath first and highest node first, so no removal shifts an ID still to come.
  std::map<int, std::vector<int>, std::greater<>> groups;
  for (const NodeID& id : nodes) groups[id.subpath].push_back(id.node);
  int deleted = 0;
  for (auto& [subpath, indices] : groups) {
    if (subpath < 0 || static_cast<std::size_t>(subpath) >= after.subpaths.size()) continue;
    // Erasing 3 and then 1 from five nodes removes the right two; erasing 1 first would move node
    // 3 to index 2, and index 3 would hit the old node 4.
    std::sort(indices.begin(), indices.end(), std::greater<>());
    auto& list = after.subpaths[static_cast<std::size_t>(subpath)].nodes;
    const auto count = static_cast<std::ptrdiff_t>(list.size());
    const auto k = static_cast<std::ptrdiff_t>(indices.size());
    // Of five nodes, two selected leave three and are erased singly; three selected would leave
    // two, so the subpath is dropped.
    if (count - k <= 2) {
      // Too few nodes would stay: the whole subpath goes, unless it is the last one.
      if (after.subpaths.size() < 2) continue;
      // `list` refers into the erased subpath and must not be used after this, hence the
      // `continue`.
      after.subpaths.erase(after.subpaths.begin() + subpath);
      // Counts the selected nodes, not all that vanish with the subpath: one node picked in a
      // triangle still reads "Delete Point".
      deleted += static_cast<int>(k);
      continue;
    }
    for (const int index : indices) {
      if (index < 0 || index >= static_cast<int>(list.size())) continue;
      list.erase(list.begin() + index);
      ++deleted;
    }
  }
  if (deleted == 0) return;
  const QString name =
      deleted == 1 ? QStringLiteral("Delete Point") : QStringLiteral("Delete Points");
  // A single outline joins several shapes: with one left, the outline traced round them all
  // would cut round shapes that are gone, so it goes with its switch, in the same step.
  const bool dropsOutline = layer.mergeSingleOutline && after.subpaths.size() < 2;
  // Copied before the change, while the layer still has its old path, outline and switch.
  const StickerCutLayer kept = layer;
  const std::optional<Uuid> keptSelectedLayerID = selectedCutLayerID();
  changeLayer(*this, *at, [&](StickerCutLayer& target) {
    target.path = std::move(after);
    if (!dropsOutline) return;
    target.mergeSingleOutline = false;
    target.mergedOutlinePath.reset();
  });
  markDirtyIfPlaced(stickerID);
  // The selected IDs name nodes that are gone or have shifted, so the node selection is emptied.
  editSession_.setSelectedCutPathNodeIndices({});
  if (dropsOutline) {
    // The whole layer comes back, its outline with its shapes.
    registerGuardedUndo(*this, undoManager, name,
                        [stickerID, kept, keptSelectedLayerID, undoManager](AppState& self) {
                          self.restoreCutLayer(stickerID, kept, keptSelectedLayerID, undoManager);
                        });
    return;
  }
  registerPathUndo(*this, undoManager, stickerID, layerID, std::move(before), name);
  refreshSingleOutline(stickerID);
}

// --- Single outline and layer kind -------------------------------------------------------------

void AppState::refreshSingleOutline(const Uuid& stickerID) {
  const auto at = editedCutLayer(*this, stickerID);
  if (!at) return;
  const StickerCutLayer& layer = layerAt(library_, *at);
  const bool traceable =
      layer.kind == StickerCutLayer::Kind::imageTrace || layer.kind == StickerCutLayer::Kind::svg;
  // With fewer than two subpaths there are no gaps to bridge, so no trace starts.
  if (!layer.mergeSingleOutline || !traceable || layer.path.subpaths.size() < 2) return;

  // Only the aspect matters: the placement being edited when it shows the sticker, else the
  // first that does.
  std::optional<Size> size;
  for (const auto& placement : placements_) {
    if (placement.stickerID == stickerID && placement.id == editSession_.pathEditPlacementID()) {
      size = placement.size;
      break;
    }
  }
  if (!size) {
    for (const auto& placement : placements_) {
      if (placement.stickerID == stickerID) {
        size = placement.size;
        break;
      }
    }
  }
  // The returned task is not kept; the coroutine runs on by itself. A sticker without a placement
  // is traced with a square aspect.
  runSingleOutlineRefresh(QPointer<AppState>(this), stickerID, layer.id, layer.path,
                          size.value_or(Size{1, 1}));
}

void AppState::setCutLayerKind(const Uuid& stickerID, const Uuid& layerID,
                               StickerCutLayer::Kind kind) {
  const auto at = cutLayerOfFirstSticker(*this, stickerID, layerID);
  if (!at || layerAt(library_, *at).kind == kind) return;
  changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.kind = kind; });
  // The name follows the layer's position, counted from one: index 0 becomes "Cut 1", replacing
  // any earlier name.
  changeLayer(*this, *at,
              [&](StickerCutLayer& layer) { layer.name = "Cut " + std::to_string(at->layer + 1); });
  if (kind == StickerCutLayer::Kind::rectangle || kind == StickerCutLayer::Kind::ellipse) {
    // A plain shape is one outline already.
    changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.mergeSingleOutline = false; });
    changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.mergedOutlinePath.reset(); });
  } else if (layerAt(library_, *at).mergeSingleOutline) {
    // Cleared before the refresh, which may return without tracing; the outline of the former kind
    // must not remain then.
    changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.mergedOutlinePath.reset(); });
    refreshSingleOutline(stickerID);
  }
  markDirtyIfPlaced(stickerID);
}

void AppState::setCutLayerAppliesMargin(const Uuid& stickerID, const Uuid& layerID, bool applies) {
  const auto at = cutLayerOfFirstSticker(*this, stickerID, layerID);
  // Setting the value it already has leaves the document unmarked.
  if (!at || layerAt(library_, *at).appliesCutMargin == applies) return;
  changeLayer(*this, *at, [&](StickerCutLayer& layer) { layer.appliesCutMargin = applies; });
  markDirtyIfPlaced(stickerID);
}

}  // namespace glimra
