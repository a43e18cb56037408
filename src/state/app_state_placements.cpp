/*
 * Changes the placements on the sheet: selecting, adding, removing, moving, sizing, stacking and
 * aligning them, and adjusting the image inside them. Edits look a placement up by ID, keep its
 * old values, write through updatePlacements or setPlacements and then register an undo. Edits of
 * one placement mostly undo by calling a method again with the old values, which registers the way
 * back; edits of several use registerRedoablePlacementsUndo with a callback that only restores.
 * The order of the placements vector is the stacking order, with the last one on top.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/display_texts.h"
#include "state/placement_index.h"
#include "state/placements_undo.h"

namespace glimra {

namespace {

// Added to both x and y of a copy, so that it does not cover its original exactly.
constexpr double kDuplicateOffset = 12;
constexpr double kMinimumImageScale = 0.1;
constexpr double kMaximumImageScale = 10;

// Returns copies in vector order, whatever order the selection set has. Callers can therefore
// change the placements while they loop over the result, and selected IDs without a placement drop
// out.
std::vector<Placement> selectedInStackingOrder(const AppState& state) {
  std::vector<Placement> selected;
  for (const auto& placement : state.placements()) {
    if (state.selection().contains(placement.id)) selected.push_back(placement);
  }
  return selected;
}

// Removes by ID instead of index, so an ID that is already gone changes nothing.
void removeEvery(AppState& state, const Uuid& id) {
  state.updatePlacements([&](std::vector<Placement>& placements) {
    std::erase_if(placements, [&](const Placement& p) { return p.id == id; });
  });
}

// One step up (+1) or down (-1) the stacking order for the placement with this ID. The undo
// remembers the placement it moved, so undoing after the selection changed still moves the
// right one.
void shiftInStack(AppState& state, const Uuid& id, int step, UndoManager* undoManager) {
  const auto index = placementIndex(state, id);
  if (!index) return;
  const std::size_t count = state.placements().size();
  // At either end of the stack there is no neighbour to swap with, so the call returns without an
  // undo step. With three placements, index 2 cannot go up and index 0 cannot go down.
  if (step > 0 ? *index + 1 >= count : *index == 0) return;
  const std::size_t other = step > 0 ? *index + 1 : *index - 1;
  state.updatePlacements([&](std::vector<Placement>& placements) {
    std::swap(placements[*index], placements[other]);
  });
  // The undo is the same call with the opposite step, which in turn registers the step forward
  // again.
  registerGuardedUndo(
      state, undoManager,
      step > 0 ? QStringLiteral("Move Forward") : QStringLiteral("Move Backward"),
      [id, step, undoManager](AppState& self) { shiftInStack(self, id, -step, undoManager); });
}

// Gives an ID only if exactly one is selected and its placement exists; the callers below rely on
// both.
std::optional<Uuid> singleSelectedPlacementID(const AppState& state) {
  if (state.selection().size() != 1) return std::nullopt;
  const Uuid id = *state.selection().begin();
  if (!placementIndex(state, id)) return std::nullopt;
  return id;
}

}  // namespace

// --- Selection ------------------------------------------------------------------------------

void AppState::selectPlacement(const Uuid& id, bool extending) {
  std::set<Uuid> next = selection();
  if (extending) {
    // erase returns 0 when the ID was not selected, so this toggles: a selected placement leaves
    // the set, another joins it.
    if (!next.erase(id)) next.insert(id);
  } else if (next.size() == 1 && next.contains(id)) {
    // Choosing the only selected placement again deselects it. If others are selected too, the
    // choice narrows to this one instead.
    next.clear();
  } else {
    next = {id};
  }
  setSelection(std::move(next));
  // A selected placement and a selected library sticker exclude each other, so the latter is
  // cleared.
  setSelectedLibraryStickerID(std::nullopt);
}

void AppState::selectAllPlacements() {
  std::set<Uuid> all;
  for (const auto& placement : placements()) all.insert(placement.id);
  setSelection(std::move(all));
  setSelectedLibraryStickerID(std::nullopt);
}

// --- One placement --------------------------------------------------------------------------

void AppState::addPlacement(const Placement& placement, UndoManager* undoManager) {
  // A locked layout takes no new placement: list, selection and undo stay as they are.
  if (layoutLocked()) return;
  updatePlacements([&](std::vector<Placement>& placements) { placements.push_back(placement); });
  // The new placement becomes the sole selection, also when it returns through the undo of
  // removePlacement.
  setSelection({placement.id});
  setSelectedLibraryStickerID(std::nullopt);
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Place ") + itemNoun(),
      [id = placement.id, undoManager](AppState& self) { self.removePlacement(id, undoManager); });
}

void AppState::removePlacement(const Uuid& id, UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  // A full copy made before the erase, because the undo must rebuild the placement with its ID and
  // all its settings. addPlacement appends it, so it comes back on top of the stack.
  const Placement removed = placements()[*index];
  updatePlacements([&](std::vector<Placement>& placements) {
    placements.erase(placements.begin() + static_cast<std::ptrdiff_t>(*index));
  });
  // Only this ID leaves the selection; other selected placements stay selected.
  std::set<Uuid> next = selection();
  next.erase(id);
  setSelection(std::move(next));
  endPathEditingOf(*this, {removed});
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Delete ") + itemNoun(),
      [removed, undoManager](AppState& self) { self.addPlacement(removed, undoManager); });
}

void AppState::movePlacement(const Uuid& id, Point position, UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  // The old position is read before the write. The undo passes it to this same method, which then
  // records the position it replaces, and so undo and redo mirror each other.
  const Point old = placements()[*index].position;
  updatePlacements([&](std::vector<Placement>& p) { p[*index].position = position; });
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Move ") + itemNoun(),
      [id, old, undoManager](AppState& self) { self.movePlacement(id, old, undoManager); });
}

void AppState::setPlacementSize(const Uuid& id, Size size, UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  const Size old = placements()[*index].size;
  updatePlacements([&](std::vector<Placement>& p) { p[*index].size = size; });
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Resize ") + itemNoun(),
      [id, old, undoManager](AppState& self) { self.setPlacementSize(id, old, undoManager); });
}

void AppState::resizePlacement(const Uuid& id, Size size, Point position,
                               UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  // Size and position are kept together, so one undo takes back a resize that also moved the
  // centre.
  const Point oldPosition = placements()[*index].position;
  const Size oldSize = placements()[*index].size;
  updatePlacements([&](std::vector<Placement>& p) { p[*index].position = position; });
  updatePlacements([&](std::vector<Placement>& p) { p[*index].size = size; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Resize ") + itemNoun(),
                      [id, oldSize, oldPosition, undoManager](AppState& self) {
                        self.resizePlacement(id, oldSize, oldPosition, undoManager);
                      });
}

void AppState::rotatePlacement(const Uuid& id, double angle, UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  const double old = placements()[*index].rotation;
  updatePlacements([&](std::vector<Placement>& p) { p[*index].rotation = angle; });
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Rotate ") + itemNoun(),
      [id, old, undoManager](AppState& self) { self.rotatePlacement(id, old, undoManager); });
}

void AppState::repositionImage(const Uuid& placementID, Point offset, UndoManager* undoManager) {
  const auto index = placementIndex(*this, placementID);
  if (!index) return;
  const Placement& current = placements()[*index];
  const Point old{current.rasterOffsetX, current.rasterOffsetY};
  // An unchanged offset returns here, so it adds no empty undo step.
  if (old == offset) return;
  updatePlacements([&](std::vector<Placement>& p) { p[*index].rasterOffsetX = offset.x; });
  updatePlacements([&](std::vector<Placement>& p) { p[*index].rasterOffsetY = offset.y; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Reposition Image"),
                      [placementID, old, undoManager](AppState& self) {
                        self.repositionImage(placementID, old, undoManager);
                      });
}

void AppState::scaleImage(const Uuid& placementID, double scale, UndoManager* undoManager) {
  // A slider never sends a non-number; should anything else, the image keeps its scale.
  if (std::isnan(scale)) return;
  const auto index = placementIndex(*this, placementID);
  if (!index) return;
  // 25 becomes 10 and 0.01 becomes 0.1. A NaN would pass through clamp unchanged, which is why it
  // is turned away above.
  const double clamped = std::clamp(scale, kMinimumImageScale, kMaximumImageScale);
  const double old = placements()[*index].rasterScale;
  // Compares with the clamped value: at scale 10, asking for 12 changes nothing and registers no
  // undo.
  if (old == clamped) return;
  updatePlacements([&](std::vector<Placement>& p) { p[*index].rasterScale = clamped; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Scale Image"),
                      [placementID, old, undoManager](AppState& self) {
                        self.scaleImage(placementID, old, undoManager);
                      });
}

void AppState::resetImageScale(const Uuid& placementID, UndoManager* undoManager) {
  const auto index = placementIndex(*this, placementID);
  if (!index) return;
  const Placement old = placements()[*index];
  // An image already at scale 1 with no offset has nothing to reset.
  if (old.rasterScale == 1 && old.rasterOffsetX == 0 && old.rasterOffsetY == 0) return;
  // Captures nothing and takes the state and index as arguments, so the reset and its undo can
  // share it.
  const auto write = [](AppState& state, std::size_t at, double scale, double x, double y) {
    state.updatePlacements([&](std::vector<Placement>& p) { p[at].rasterScale = scale; });
    state.updatePlacements([&](std::vector<Placement>& p) { p[at].rasterOffsetX = x; });
    state.updatePlacements([&](std::vector<Placement>& p) { p[at].rasterOffsetY = y; });
  };
  write(*this, *index, 1, 0, 0);
  registerRedoablePlacementsUndo(
      *this, undoManager, QStringLiteral("Scale Image"), [placementID, old, write](AppState& self) {
        // Looked up again, because the index may have changed with the stacking order since the
        // reset.
        const auto at = placementIndex(self, placementID);
        if (!at) return;
        write(self, *at, old.rasterScale, old.rasterOffsetX, old.rasterOffsetY);
      });
}

void AppState::resetAspectRatio(const Uuid& id, UndoManager* undoManager) {
  const auto index = placementIndex(*this, id);
  if (!index) return;
  const Sticker* owner = sticker(placements()[*index].stickerID);
  if (owner == nullptr) return;
  const auto pixels = owner->imagePixelSize();
  // Written as !(x > 0) so that a NaN is refused along with zero and negative sizes; the division
  // below needs a positive height.
  if (!pixels || !(pixels->width > 0) || !(pixels->height > 0)) return;
  const Size old = placements()[*index].size;
  const double aspect = pixels->width / pixels->height;
  // Keeps the area and changes only the proportions. A 400 x 100 image in a 100 x 100 placement
  // has aspect 4 and area 10000, so the height is sqrt(2500) = 50 and the width 200. The floor of
  // 1 keeps a placement without area from staying at zero size.
  const double area = std::max(old.width * old.height, 1.0);
  const double height = std::sqrt(area / aspect);
  const Size size{aspect * height, height};
  updatePlacements([&](std::vector<Placement>& p) { p[*index].size = size; });
  registerGuardedUndo(
      *this, undoManager, QStringLiteral("Reset Aspect Ratio"),
      [id, old, undoManager](AppState& self) { self.setPlacementSize(id, old, undoManager); });
}

void AppState::setPeelTab(const Uuid& placementID, std::optional<PeelTab> peelTab,
                          std::optional<Uuid> layerID, UndoManager* undoManager) {
  const auto index = placementIndex(*this, placementID);
  if (!index) return;
  // A layer ID means something only with a tab, so clearing the tab clears the layer too, whatever
  // the caller passed.
  const std::optional<Uuid> layer = peelTab ? layerID : std::nullopt;
  const std::optional<PeelTab> oldTab = placements()[*index].peelTab;
  const std::optional<Uuid> oldLayer = placements()[*index].peelTabLayerID;
  // Tab and layer are compared together: the same tab on another layer is still a change.
  if (oldTab == peelTab && oldLayer == layer) return;
  updatePlacements([&](std::vector<Placement>& p) { p[*index].peelTab = peelTab; });
  updatePlacements([&](std::vector<Placement>& p) { p[*index].peelTabLayerID = layer; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Peel Tab"),
                      [placementID, oldTab, oldLayer, undoManager](AppState& self) {
                        self.setPeelTab(placementID, oldTab, oldLayer, undoManager);
                      });
}

void AppState::alignToSheet(const Uuid& placementID, AlignEdge edge, UndoManager* undoManager) {
  const auto index = placementIndex(*this, placementID);
  if (!index) return;
  const Placement& current = placements()[*index];
  const Point old = current.position;
  const double w = current.size.width, h = current.size.height;
  const double sheetW = sheetWidthPx(), sheetH = sheetHeightPx();
  // Starts from the old position because each edge sets one coordinate and must leave the other
  // alone.
  Point next = old;
  switch (edge) {
    case AlignEdge::left:
      // A position is the centre of the placement, so an edge is met at half its size: on a sheet
      // 800 wide, a placement 100 wide has its centre at 50 for left, 750 for right and 400 for
      // centerH.
      next.x = w / 2;
      break;
    case AlignEdge::right:
      next.x = sheetW - w / 2;
      break;
    case AlignEdge::top:
      next.y = h / 2;
      break;
    case AlignEdge::bottom:
      next.y = sheetH - h / 2;
      break;
    case AlignEdge::centerH:
      next.x = sheetW / 2;
      break;
    case AlignEdge::centerV:
      next.y = sheetH / 2;
      break;
  }
  updatePlacements([&](std::vector<Placement>& p) { p[*index].position = next; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Align to Sheet"),
                      [placementID, old, undoManager](AppState& self) {
                        self.movePlacement(placementID, old, undoManager);
                      });
}

// --- The selection and the stacking order ---------------------------------------------------

void AppState::deleteSelection(UndoManager* undoManager) {
  // While a path is being edited, the command concerns its nodes only. It returns even when no
  // node is selected, so the placement under the path is not deleted by mistake.
  if (const std::optional<Uuid> editing = editSession_.pathEditStickerID()) {
    // A copy: deleting the nodes empties the selection it is read from.
    const std::set<NodeID> nodes = editSession_.selectedCutPathNodeIndices();
    deleteSelectedCutPathNodes(*editing, nodes, undoManager);
    return;
  }
  deleteSelectedPlacements(undoManager);
}

void AppState::deleteSelectedPlacements(UndoManager* undoManager) {
  const std::vector<Placement> removed = selectedInStackingOrder(*this);
  // The selection may hold only IDs without a placement; it is emptied, but no undo step is
  // registered.
  if (removed.empty()) {
    setSelection({});
    return;
  }
  for (const auto& placement : removed) removeEvery(*this, placement.id);
  setSelection({});
  // Path editing is ended for the removed placements, from the copies, since the list no longer
  // has them.
  endPathEditingOf(*this, removed);
  // The undo puts the kept copies back on top.
  registerRedoablePlacementsUndo(
      *this, undoManager,
      deleteItemsLabel(static_cast<std::int64_t>(removed.size()), sheetSupportsCut()),
      [removed](AppState& self) {
        // Collects the IDs as the copies return, in their old relative order, and then selects
        // exactly those.
        std::set<Uuid> restored;
        for (const auto& placement : removed) {
          self.updatePlacements([&](std::vector<Placement>& p) { p.push_back(placement); });
          restored.insert(placement.id);
        }
        self.setSelection(std::move(restored));
      });
}

void AppState::duplicateSelectedPlacements(UndoManager* undoManager) {
  const std::vector<Placement> originals = selectedInStackingOrder(*this);
  if (originals.empty()) return;
  std::set<Uuid> originalIDs, copyIDs;
  // Runs over copies in stacking order, so pushing to the list does not disturb the loop and the
  // duplicates keep their relative order on top.
  for (const auto& original : originals) {
    Placement copy = original;
    // A new ID is essential: the undo removes by ID, and a shared one would take the original
    // along.
    copy.id = Uuid::random();
    copy.position = original.position + Point{kDuplicateOffset, kDuplicateOffset};
    // A copy starts as a single piece with the image at scale 1 and no offset, whatever the
    // original had.
    copy.quantity = 1;
    copy.rasterScale = 1;
    copy.rasterOffsetX = 0;
    copy.rasterOffsetY = 0;
    updatePlacements([&](std::vector<Placement>& p) { p.push_back(copy); });
    originalIDs.insert(original.id);
    copyIDs.insert(copy.id);
  }
  setSelection(copyIDs);
  registerRedoablePlacementsUndo(
      *this, undoManager,
      duplicateItemsLabel(static_cast<std::int64_t>(originals.size()), sheetSupportsCut()),
      [copyIDs, originalIDs](AppState& self) {
        // Removes just the copies and selects the originals again, as before the command.
        for (const auto& id : copyIDs) removeEvery(self, id);
        self.setSelection(originalIDs);
      });
}

void AppState::moveForward(UndoManager* undoManager) {
  if (const auto id = singleSelectedPlacementID(*this)) shiftInStack(*this, *id, +1, undoManager);
}

void AppState::moveBackward(UndoManager* undoManager) {
  if (const auto id = singleSelectedPlacementID(*this)) shiftInStack(*this, *id, -1, undoManager);
}

bool AppState::canMoveForward() const {
  const auto id = singleSelectedPlacementID(*this);
  // placementIndex can be dereferenced because singleSelectedPlacementID returns an ID only after
  // finding its placement. The limit matches the one in shiftInStack, so the answer agrees with
  // what moveForward would do.
  return id && *placementIndex(*this, *id) + 1 < placements().size();
}

bool AppState::canMoveBackward() const {
  const auto id = singleSelectedPlacementID(*this);
  return id && *placementIndex(*this, *id) > 0;
}

// Works in two passes: the first measures the whole selection and keeps the old centres, the
// second moves. Targets so do not drift as placements move.
void AppState::alignSelection(AlignEdge edge, UndoManager* undoManager) {
  if (selection().size() < 2) return;
  std::vector<std::pair<Uuid, Point>> kept;
  double minLeft = 0, maxRight = 0, minTop = 0, maxBottom = 0, sumX = 0, sumY = 0;
  for (const auto& placement : selectedInStackingOrder(*this)) {
    const double halfW = placement.size.width / 2, halfH = placement.size.height / 2;
    const Point c = placement.position;
    // The first placement sets the bounds; starting from the zeros above would pull them towards
    // the sheet's origin.
    if (kept.empty()) {
      minLeft = c.x - halfW;
      maxRight = c.x + halfW;
      minTop = c.y - halfH;
      maxBottom = c.y + halfH;
    } else {
      minLeft = std::min(minLeft, c.x - halfW);
      maxRight = std::max(maxRight, c.x + halfW);
      minTop = std::min(minTop, c.y - halfH);
      maxBottom = std::max(maxBottom, c.y + halfH);
    }
    sumX += c.x;
    sumY += c.y;
    kept.emplace_back(placement.id, c);
  }
  // At least 1, so that a selection whose IDs have no placement does not divide by zero.
  const double count = std::max<double>(static_cast<double>(kept.size()), 1);
  for (std::size_t i = 0; i < placements().size(); ++i) {
    const Placement& placement = placements()[i];
    if (!selection().contains(placement.id)) continue;
    const double halfW = placement.size.width / 2, halfH = placement.size.height / 2;
    Point next = placement.position;
    switch (edge) {
      case AlignEdge::left:
        // With centres at 100 and 200 and widths of 40 and 100, minLeft is 80, so the centres go
        // to 100 and 130.
        next.x = minLeft + halfW;
        break;
      case AlignEdge::right:
        next.x = maxRight - halfW;
        break;
      case AlignEdge::top:
        next.y = minTop + halfH;
        break;
      case AlignEdge::bottom:
        next.y = maxBottom - halfH;
        break;
      case AlignEdge::centerH:
        // The mean of the centres, not the middle of the bounds: in the same example 150, while
        // the bounds from 80 to 250 have their middle at 165.
        next.x = sumX / count;
        break;
      case AlignEdge::centerV:
        next.y = sumY / count;
        break;
    }
    updatePlacements([&](std::vector<Placement>& p) { p[i].position = next; });
  }
  // The undo puts the kept positions back.
  registerRedoablePlacementsUndo(
      *this, undoManager, QStringLiteral("Align"), [kept](AppState& self) {
        for (const auto& entry : kept) {
          const auto index = placementIndex(self, entry.first);
          // A placement deleted since is skipped, and the others still go back.
          if (!index) continue;
          const Point position = entry.second;
          self.updatePlacements([&](std::vector<Placement>& p) { p[*index].position = position; });
        }
      });
}

void AppState::reorderPlacements(const std::set<std::size_t>& sources, std::size_t destination,
                                 UndoManager* undoManager) {
  const std::vector<Placement> kept = placements();
  // The rows run from the top of the stack down, the reverse of the vector, and both `sources` and
  // `destination` count in rows.
  std::vector<Placement> rows(kept.rbegin(), kept.rend());
  // The layer list only sends its own rows; anything else is left where it is rather than
  // read out of bounds.
  destination = std::min(destination, rows.size());
  std::vector<Placement> moved, remaining;
  std::size_t before = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (sources.contains(i)) {
      moved.push_back(rows[i]);
      // `destination` counts rows before anything is taken out, so each moved row above it shifts
      // the insertion point up by one.
      if (i < destination) ++before;
    } else {
      remaining.push_back(rows[i]);
    }
  }
  // Moving row 0 of D C B A to destination 2 leaves C B A with `before` = 1, so D goes in at 1 and
  // gives C D B A. The difference cannot be negative, as at most `destination` rows lie above it.
  const auto at = remaining.begin() + static_cast<std::ptrdiff_t>(destination - before);
  remaining.insert(at, moved.begin(), moved.end());
  // Turned back into vector order, so the example is stored as A B D C with C on top.
  setPlacements(std::vector<Placement>(remaining.rbegin(), remaining.rend()));
  registerRedoablePlacementsUndo(*this, undoManager, QStringLiteral("Reorder ") + itemNoun() + "s",
                                 [kept](AppState& self) { self.setPlacements(kept); });
}

}  // namespace glimra
