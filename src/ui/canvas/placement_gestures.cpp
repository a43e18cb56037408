/*
 * Turns clicks and drags on placements into changes of AppState. The first accepted change of a
 * drag claims the interaction's dragID and remembers the starting values; each later change is
 * worked out from those values and the whole translation, and dragEnded compares against them,
 * registers the undo and lets go. The dragID tells a first change from a later one and keeps other
 * placements out meanwhile.
 */
#include "ui/canvas/placement_gestures.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/canvas/canvas_interaction.h"

namespace glimra {

void restoreModifiedIfUnchanged(AppState& state, bool wasModified, bool changed) {
  // Clears the mark only where the gesture itself set it: a document already modified before stays
  // so.
  if (!changed && !wasModified && state.documentModified()) state.setDocumentModified(false);
}

void PlacementGestures::tap(const Uuid& id, bool extending) {
  state_.selectPlacement(id, extending);
}

void PlacementGestures::selectIfNeeded(const Uuid& id) {
  if (!state_.selection().contains(id)) state_.setSelection({id});
}

void PlacementGestures::doubleTap(const Uuid& id, LibraryManager& libraryManager,
                                  UndoManager* undoManager) {
  const Placement* placement = findPlacement(state_, id);
  if (!placement || !state_.sticker(placement->stickerID)) return;
  // Copied out, so that nothing after the selection change reads through the placement pointer.
  const Uuid stickerID = placement->stickerID;
  if (state_.selection() != std::set<Uuid>{id}) state_.setSelection({id});
  if (state_.layoutLocked()) {
    libraryManager.replaceImage(stickerID, id, undoManager);
    return;
  }
  // After the sheet's own answer to the selection change, which ends any path editing.
  QTimer::singleShot(0, &state_,
                     [state = &state_, stickerID, id] { state->beginPathEditing(stickerID, id); });
}

void PlacementGestures::dragChanged(const Uuid& id, Point translation, bool suspended) {
  // The translation counts from the drag's start, so the next change let through makes up for
  // those skipped here.
  if (suspended) return;
  if (state_.layoutLocked()) {
    reposition(id, translation);
  } else {
    move(id, translation);
  }
}

void PlacementGestures::move(const Uuid& id, Point translation) {
  if (!interaction_.fields().dragID) {
    const Placement* placement = findPlacement(state_, id);
    if (!placement) return;
    // Must come before the group is gathered: dragging an unselected placement would otherwise
    // take the old selection along.
    selectIfNeeded(id);
    interaction_.update([&id](CanvasInteraction::Fields& f) { f.dragID = id; });
    dragStartPosition_ = placement->position;
    groupDragStart_.clear();
    for (const Placement& member : state_.placements()) {
      if (state_.selection().contains(member.id)) {
        groupDragStart_.emplace_back(member.id, member.position);
      }
    }
    // Read before the first live change, which would set the mark.
    wasModified_ = state_.documentModified();
    bounds_.emplace([state = &state_](const Uuid& stickerID) { return state->sticker(stickerID); });
  }
  if (interaction_.fields().dragID != id) return;
  const Placement* placement = findPlacement(state_, id);
  if (!placement) return;
  const SnapResult snap = computeSnap(id, state_.placements(), bounds_ ? &*bounds_ : nullptr,
                                      dragStartPosition_ + translation, placement->size,
                                      Size{state_.sheetWidthPx(), state_.sheetHeightPx()});
  interaction_.update([&snap](CanvasInteraction::Fields& f) { f.snapGuides = snap.guides; });
  // One delta for the whole group keeps its spacing. Started at (100, 50), moved by (30, 0) and
  // snapped to (128, 50), the delta is (28, 0), and each member goes to its own start plus that.
  // Adding to the starts, not to the current positions, keeps repeated changes from piling up.
  const Point delta = snap.centre - dragStartPosition_;
  for (const auto& [memberID, start] : groupDragStart_) {
    state_.movePlacement(memberID, start + delta, nullptr);
  }
}

void PlacementGestures::reposition(const Uuid& id, Point translation) {
  if (!interaction_.fields().dragID) {
    const Placement* placement = findPlacement(state_, id);
    if (!placement) return;
    selectIfNeeded(id);
    interaction_.update([&id](CanvasInteraction::Fields& f) { f.dragID = id; });
    rasterStartOffset_ = {placement->rasterOffsetX, placement->rasterOffsetY};
    wasModified_ = state_.documentModified();
  }
  if (interaction_.fields().dragID != id) return;
  const Placement* placement = findPlacement(state_, id);
  if (!placement) return;
  const double c = std::cos(placement->rotation), s = std::sin(placement->rotation);
  // At least one point, so that an empty box does not divide by zero.
  const double w = std::max(placement->size.width, 1.0);
  const double h = std::max(placement->size.height, 1.0);
  // Turns the sheet translation back by the placement's rotation, then makes it a fraction of the
  // box. At a quarter turn c = 0 and s = 1, so (10, 0) on a box 50 high gives (0, -0.2).
  const Point offset{(translation.x * c + translation.y * s) / w,
                     (translation.y * c - translation.x * s) / h};
  state_.repositionImage(id, rasterStartOffset_ + offset, nullptr);
}

void PlacementGestures::dragEnded(const Uuid& id, UndoManager* undoManager) {
  // A drag whose changes were all suspended never claimed the dragID, so it ends here without an
  // undo step.
  if (interaction_.fields().dragID != id) return;
  bool changed = false;
  if (state_.layoutLocked()) {
    const Placement* placement = findPlacement(state_, id);
    changed = placement && (placement->rasterOffsetX != rasterStartOffset_.x ||
                            placement->rasterOffsetY != rasterStartOffset_.y);
    // A drag that returns to its start, or whose placement has gone, registers nothing.
    if (changed && undoManager) {
      registerGuardedUndo(state_, undoManager, QStringLiteral("Reposition Image"),
                          [id, offset = rasterStartOffset_, undoManager](AppState& state) {
                            state.repositionImage(id, offset, undoManager);
                          });
    }
    rasterStartOffset_ = {};
  } else {
    // Copied because the undo step outlives the drag, while the member is cleared below.
    auto group = groupDragStart_;
    if (group.empty()) group.emplace_back(id, dragStartPosition_);
    changed = std::any_of(group.begin(), group.end(), [this](const auto& entry) {
      const Placement* member = findPlacement(state_, entry.first);
      return member && member->position != entry.second;
    });
    if (changed && undoManager) {
      // One step puts the whole group back. Unlike the live changes, it passes the undo manager
      // on.
      registerGuardedUndo(state_, undoManager, QStringLiteral("Move ") + state_.itemNoun(),
                          [group, undoManager](AppState& state) {
                            for (const auto& [memberID, start] : group) {
                              state.movePlacement(memberID, start, undoManager);
                            }
                          });
    }
    dragStartPosition_ = {};
    groupDragStart_.clear();
    bounds_.reset();
  }
  restoreModifiedIfUnchanged(state_, wasModified_, changed);
  interaction_.endDrag();
}

}  // namespace glimra
