/*
 * Turns handle and knob drags into live changes of a placement's size, centre and rotation, with
 * one undo step at the end. The first resizeChanged or rotateChanged of a drag records the start
 * values, and results are computed from those and the whole drag, so rounding errors do not add
 * up. The matching ended call compares the placement with its start, registers the undo and clears
 * the gesture. A peel tab switched off for a resize comes back there, or in placementsChanged if
 * the placement was gone by then.
 */
#include "ui/canvas/selection_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/placement.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/canvas/placement_gestures.h"

namespace glimra {
namespace {

using H = CanvasInteraction::ResizeHandle;

constexpr double kMinimumSide = 20;
constexpr double kRotationStep = std::numbers::pi / 12;
// A rotation smaller than this is no rotation.
constexpr double kRotationTolerance = 0.0001;

// Edges are meant in the placement's unrotated axes, and a corner belongs to two of them: topLeft
// is both onLeft and onTop.
bool onLeft(H h) {
  return h == H::topLeft || h == H::left || h == H::bottomLeft;
}
bool onRight(H h) {
  return h == H::topRight || h == H::right || h == H::bottomRight;
}
bool onTop(H h) {
  return h == H::topLeft || h == H::top || h == H::topRight;
}
bool onBottom(H h) {
  return h == H::bottomLeft || h == H::bottom || h == H::bottomRight;
}
bool isCorner(H h) {
  return (onLeft(h) || onRight(h)) && (onTop(h) || onBottom(h));
}

// The tab as the placement keeps it, switched on or off.
PeelTab switched(const PeelTab& tab, bool enabled) {
  // placementsChanged compares a placement's tab with this result, so the clamping has to match
  // what the placement holds.
  return PeelTab{
      enabled, std::clamp(tab.radiusMM, PeelTab::kMinRadiusMM, PeelTab::kMaxRadiusMM),
      std::clamp(tab.lateralOffsetMM, -PeelTab::kMaxLateralOffsetMM, PeelTab::kMaxLateralOffsetMM)};
}

}  // namespace

ResizeOutcome SelectionOverlay::resized(ResizeHandle k, bool keep, Point t, Point startPosition,
                                        Size startSize, double rotation) {
  const double c = std::cos(rotation), s = std::sin(rotation);
  const double lx = t.x * c + t.y * s;
  const double ly = t.y * c - t.x * s;
  const double sw = startSize.width, sh = startSize.height;
  const double w0 = std::max(sw, kMinimumSide), h0 = std::max(sh, kMinimumSide);
  const double cw = onLeft(k) ? w0 - lx : onRight(k) ? w0 + lx : w0;
  const double ch = onTop(k) ? h0 - ly : onBottom(k) ? h0 + ly : h0;

  double nw = 0, nh = 0, dx = 0, dy = 0;
  if (!keep) {
    nw = std::max(cw, kMinimumSide);
    nh = std::max(ch, kMinimumSide);
    // The centre moves half as far as the dragged edge, which leaves the opposite edge in place:
    // 30 on the right edge of a box 100 wide gives 130 and a shift of 15.
    dx = (k == H::top || k == H::bottom) ? 0 : lx / 2;
    dy = (k == H::left || k == H::right) ? 0 : ly / 2;
  } else {
    const double sx = cw / w0, sy = ch / h0;
    // A corner follows the side with the larger relative change: 200 by 100 pulled outward by 20
    // and 30 gives 1.1 and 1.3, so the result is 260 by 130.
    double f = isCorner(k)                       ? (std::abs(sx - 1) > std::abs(sy - 1) ? sx : sy)
               : (k == H::top || k == H::bottom) ? sy
                                                 : sx;
    // Keeps the factor positive when the pointer passes the opposite edge. For 200 by 100 the
    // floor is 0.1, giving 20 by 10, and the shorter side is then raised to 20 below.
    f = std::max(f, std::min(kMinimumSide / w0, kMinimumSide / h0));
    const double fw = f * w0;
    const double fh = fw / (w0 / h0);
    dx = onRight(k) ? (fw - sw) / 2 : onLeft(k) ? -(fw - sw) / 2 : 0;
    dy = onTop(k) ? -(fh - sh) / 2 : onBottom(k) ? (fh - sh) / 2 : 0;
    nw = std::max(fw, kMinimumSide);
    nh = std::max(fh, kMinimumSide);
  }
  return {Size{nw, nh},
          Point{startPosition.x + c * dx - s * dy, startPosition.y + s * dx + c * dy}};
}

double SelectionOverlay::rotated(double startRotation, Point centre, Point from, Point to,
                                 bool snap) {
  const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
  const double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
  // Only the pointer's change of angle counts, so a knob grabbed off its centre does not jump.
  const double total = startRotation + (a1 - a0);
  // The sum is rounded, not the drag: from 10 degrees, a turn of 12 gives 22 and snaps to 15.
  return snap ? std::round(total / kRotationStep) * kRotationStep : total;
}

void SelectionOverlay::resizeChanged(const Uuid& id, ResizeHandle handle, Point translation,
                                     bool freeAspect) {
  const Placement* placement = findPlacement(state_, id);
  if (!placement) return;
  if (!resize_ || resize_->id != id || resize_->handle != handle) {
    // Another resize still running gives its peel tab back before this one starts.
    if (resize_) resizeEnded(nullptr);
    placement = findPlacement(state_, id);
    if (!placement) return;
    // Recorded before the tab is switched off, so the stored tab and modified flag are those from
    // before the drag.
    resize_ = ResizeStart{id,
                          handle,
                          placement->size,
                          placement->position,
                          placement->peelTab,
                          placement->peelTabLayerID,
                          false,
                          state_.documentModified()};
    if (placement->peelTab && placement->peelTab->enabled) {
      resize_->disabledPeelTab = true;
      state_.setPeelTab(id, switched(*placement->peelTab, false), placement->peelTabLayerID,
                        nullptr);
    }
  }
  interaction_.update([&](CanvasInteraction::Fields& f) {
    f.resizingID = id;
    f.resizingHandle = handle;
  });
  placement = findPlacement(state_, id);
  if (!placement) return;
  const bool keep = state_.lockAspectRatio() && !freeAspect;
  const ResizeOutcome outcome =
      resized(handle, keep, translation, resize_->position, resize_->size, placement->rotation);
  state_.resizePlacement(id, outcome.size, outcome.position, nullptr);
}

void SelectionOverlay::resizeEnded(UndoManager* undoManager) {
  if (!resize_) return;
  const ResizeStart start = *resize_;
  // Cleared before the state is touched, so a call that comes back here during the ending finds no
  // resize and returns.
  resize_.reset();
  bool changed = false;
  const Placement* placement = findPlacement(state_, start.id);
  // A deleted placement counts as unchanged and gets no undo step.
  if (placement) {
    changed = placement->size != start.size || placement->position != start.position;
  }
  if (changed && undoManager) {
    registerGuardedUndo(
        state_, undoManager, QStringLiteral("Resize ") + state_.itemNoun(),
        [id = start.id, size = start.size, position = start.position,
         undoManager](AppState& state) { state.resizePlacement(id, size, position, undoManager); });
  }
  if (start.disabledPeelTab && start.peelTab && start.peelTab->enabled) {
    if (placement) {
      state_.setPeelTab(start.id, switched(*start.peelTab, true), start.peelTabLayerID, nullptr);
    } else {
      // With the placement gone there is nothing to switch back on; both forms of the tab are kept
      // for placementsChanged.
      orphanedTab_ = OrphanedTab{start.id, switched(*start.peelTab, false),
                                 switched(*start.peelTab, true), start.peelTabLayerID};
    }
  }
  // Comes after the tab's return, so that this state change, too, precedes the handling of the
  // modified flag.
  restoreModifiedIfUnchanged(state_, start.wasModified, changed);
  interaction_.endResize();
}

void SelectionOverlay::rotateChanged(const Uuid& id, Point start, Point current) {
  const Placement* placement = findPlacement(state_, id);
  if (!placement) return;
  if (!rotate_ || rotate_->id != id) {
    if (rotate_) rotateEnded(nullptr);
    placement = findPlacement(state_, id);
    if (!placement) return;
    rotate_ = RotateStart{id, placement->rotation, state_.documentModified()};
  }
  const double total = rotated(rotate_->rotation, placement->position, start, current,
                               interaction_.fields().isShiftHeld);
  interaction_.update([&](CanvasInteraction::Fields& f) {
    f.rotatingID = id;
    f.rotateDelta = total - rotate_->rotation;
  });
  state_.rotatePlacement(id, total, nullptr);
}

void SelectionOverlay::rotateEnded(UndoManager* undoManager) {
  if (!rotate_) return;
  const RotateStart start = *rotate_;
  rotate_.reset();
  bool changed = false;
  if (const Placement* placement = findPlacement(state_, start.id)) {
    changed = std::abs(placement->rotation - start.rotation) > kRotationTolerance;
  }
  if (changed && undoManager) {
    registerGuardedUndo(state_, undoManager, QStringLiteral("Rotate ") + state_.itemNoun(),
                        [id = start.id, rotation = start.rotation, undoManager](AppState& state) {
                          state.rotatePlacement(id, rotation, undoManager);
                        });
  }
  restoreModifiedIfUnchanged(state_, start.wasModified, changed);
  interaction_.update([](CanvasInteraction::Fields& f) {
    f.rotatingID.reset();
    f.rotateDelta = 0;
  });
}

void SelectionOverlay::endGesturesLeaving(const std::set<Uuid>& selection,
                                          UndoManager* undoManager) {
  // Being selected is not enough: the placement must also still be found in the state.
  const auto gone = [&](const Uuid& id) {
    return !selection.contains(id) || !findPlacement(state_, id);
  };
  if (resize_ && gone(resize_->id)) resizeEnded(undoManager);
  if (rotate_ && gone(rotate_->id)) rotateEnded(undoManager);
}

void SelectionOverlay::placementsChanged() {
  if (!orphanedTab_) return;
  const Placement* placement = findPlacement(state_, orphanedTab_->id);
  if (!placement) return;
  const OrphanedTab orphan = *orphanedTab_;
  // Dropped before setPeelTab, so a call back into this method finds nothing left to restore.
  orphanedTab_.reset();
  // A tab that no longer equals the one left switched off has been changed since and is left
  // alone.
  if (placement->peelTab == orphan.off) {
    state_.setPeelTab(orphan.id, orphan.on, orphan.layerID, nullptr);
  }
}

void SelectionOverlay::endGestures(UndoManager* undoManager) {
  resizeEnded(undoManager);
  rotateEnded(undoManager);
}

}  // namespace glimra
