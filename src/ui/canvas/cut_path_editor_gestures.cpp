/*
 * Turns presses, drags and releases on the canvas into edits of the active cut path and its node
 * selection. pressed() hit-tests the point and records either a marquee or a drag target with a
 * snapshot of the path; changed() writes live steps computed from that snapshot, and ended()
 * commits the drag, or treats short travel as a click. What a gesture needs between calls lies in
 * the interaction fields and a few members set at the press, and resetGesture() must clear those
 * fields before the next press is taken. hover() keeps the node that menuItems() and perform()
 * work on.
 */
#include "ui/canvas/cut_path_editor_gestures.h"

#include <algorithm>
#include <cmath>

#include "state/app_state.h"
#include "ui/canvas/canvas_interaction.h"
#include "ui/canvas/cut_path_editor_hits.h"
#include "ui/canvas/placement_gestures.h"

namespace glimra {
namespace {

using Fields = CanvasInteraction::Fields;
using Handle = CanvasInteraction::ResizeHandle;

// A drag shorter than this (sheet points) is a click.
constexpr double kClickSlop = 4;
constexpr double kMinimumScale = 0.05;
constexpr double kMaximumScale = 20;

// Keeps a box scale within 0.05 to 20, so a drag onto the pivot cannot collapse the path to a
// point: 0.01 gives 0.05 and 25 gives 20. The comparison is false for NaN, which therefore gives
// 20 as well.
double limitedScale(double s) {
  return s < kMaximumScale ? std::max(s, kMinimumScale) : kMaximumScale;
}

// Every anchor and handle of `path` moved by `change`, which works in sheet points.
template <typename Change>
CutPath transformed(const CutPath& path, const Placement& placement, Change change) {
  CutPath result = path;
  // Handles are stored as points of their own, not as offsets from their node, so each has to be
  // moved along with it.
  const auto apply = [&](Point& p) {
    p = placement.normalizedPoint(change(placement.sheetPoint(p)));
  };
  for (Subpath& subpath : result.subpaths) {
    for (CutNode& node : subpath.nodes) {
      apply(node.point);
      if (node.inHandle) apply(*node.inHandle);
      if (node.outHandle) apply(*node.outHandle);
    }
  }
  return result;
}

// A handle counts as its node, so clicking a handle selects the node it belongs to. Box targets
// give nothing.
std::optional<NodeID> nodeOf(const std::optional<CanvasInteraction::PathDragTarget>& target) {
  if (!target) return std::nullopt;
  if (const auto* node = std::get_if<CanvasInteraction::NodeTarget>(&*target)) return node->node;
  if (const auto* in = std::get_if<CanvasInteraction::InHandleTarget>(&*target)) return in->node;
  if (const auto* out = std::get_if<CanvasInteraction::OutHandleTarget>(&*target)) return out->node;
  return std::nullopt;
}

// The corner across the box from a scaled one.
Point pivotOf(Handle handle, const ViewportCutPathEditorChrome::BBoxGeometry& box) {
  // The corners run top left, top right, bottom right, bottom left, so the one across is two
  // places on: from 0 to 2, from 1 to 3.
  switch (handle) {
    case Handle::topLeft:
      return box.corners[2];
    case Handle::topRight:
      return box.corners[3];
    case Handle::bottomRight:
      return box.corners[0];
    default:
      return box.corners[1];
  }
}

}  // namespace

// A node that is no longer in the path gives an empty menu. One handle is enough to count as
// smooth.
std::vector<CutPathNodeMenuItem> cutPathNodeMenuItems(const CutPath& path, NodeID node) {
  const auto found = path.node(node);
  if (!found) return {};
  using Action = CutPathNodeMenuItem::Action;
  std::vector<CutPathNodeMenuItem> items;
  const bool smooth = found->inHandle || found->outHandle;
  items.push_back({Action::toggleSmooth,
                   smooth ? QStringLiteral("Make Corner") : QStringLiteral("Make Smooth"),
                   smooth ? QStringLiteral("square") : QStringLiteral("circle")});
  // Deleting is offered from four nodes up, so that three remain. The subpath index is used
  // unchecked and relies on the lookup above having found the node.
  if (path.subpaths[static_cast<std::size_t>(node.subpath)].nodes.size() >= 4) {
    items.push_back({Action::deletePoint, QStringLiteral("Delete Point"),
                     QStringLiteral("minus.circle"), true});
  }
  return items;
}

bool CutPathEditorGestures::isActive() const {
  return CutPathEditTarget::of(state_).has_value();
}

void CutPathEditorGestures::pressed(Point at, double zoom, Keys keys) {
  const auto target = CutPathEditTarget::of(state_);
  if (!target) return;
  const Fields& f = interaction_.fields();
  // A press during a running gesture is ignored, since it would overwrite the snapshot and
  // starting point that the gesture is measured from.
  if (f.pathDragTarget || f.pathMarqueeStart) return;
  pressPoint_ = at;
  // Kept from before this press changes anything: ended() needs the old selection to decide a
  // Shift click, and the modified flag for a gesture that changes nothing.
  selectionBeforePress_ = state_.editSession().selectedCutPathNodeIndices();
  wasModified_ = state_.documentModified();
  const CutPathEditorHits hits{target->placement, target->path, zoom};
  const auto hit = hits.hitTest(at, selectionBeforePress_);
  if (!hit) {
    // Both ends start at the press, so the marquee is empty until the pointer moves.
    interaction_.update([&](Fields& g) { g.pathMarqueeStart = g.pathMarqueeCurrent = at; });
    return;
  }
  std::set<NodeID> selection = selectionBeforePress_;
  const auto node = std::get_if<CanvasInteraction::NodeTarget>(&*hit);
  // Pressing a node that is already part of a group leaves the selection alone, so the whole group
  // can be dragged; if it turns out to be a click, ended() narrows the selection. Any other node
  // is selected now, replacing the rest unless Shift is held.
  if (node && !(selection.size() >= 2 && selection.contains(node->node))) {
    if (!keys.shift) selection.clear();
    selection.insert(node->node);
    state_.editSession().setSelectedCutPathNodeIndices(selection);
  }
  const Placement& placement = target->placement;
  const Point origin = placement.normalizedPoint(at);
  const auto box = hits.bbox();
  interaction_.update([&](Fields& g) {
    g.pathDragTarget = *hit;
    g.pathDragPreSnapshot = target->path;
    g.pathDragSymmetric = !keys.alt;
    g.pathDragOriginNorm = origin;
    // This reads the selection as just updated: with A selected, a Shift press on B records both,
    // and the drag moves both. Ids that the path no longer has are left out.
    if (node && selection.size() >= 2 && selection.contains(node->node)) {
      std::map<NodeID, Point> snapshots;
      for (const NodeID& id : selection) {
        if (const auto found = target->path.node(id)) snapshots[id] = found->point;
      }
      g.pathMultiDragOriginNorm = origin;
      g.pathMultiDragNodeSnapshots = std::move(snapshots);
    }
    if (!box) return;
    const auto startFrom = [&](Point pivot) {
      const Point d = at - pivot;
      g.pathBBoxPivotScreen = pivot;
      // At least 1, because applyDrag() divides by this distance and a press close to the pivot
      // would otherwise make the scale leap.
      g.pathBBoxStartDistance = std::max(1.0, length(d));
      g.pathBBoxStartAngle = std::atan2(d.y, d.x);
      g.pathBBoxStartCursor = at;
    };
    if (const auto* scale = std::get_if<CanvasInteraction::BBoxScaleTarget>(&*hit)) {
      startFrom(pivotOf(scale->handle, *box));
    } else if (std::holds_alternative<CanvasInteraction::BBoxRotateTarget>(*hit)) {
      startFrom(box->center);
    } else if (std::holds_alternative<CanvasInteraction::BBoxMoveTarget>(*hit)) {
      // Moving needs no pivot, just the point the offset is measured from.
      g.pathBBoxStartCursor = at;
    }
  });
}

void CutPathEditorGestures::changed(Point current, double zoom, Keys keys) {
  const Fields& f = interaction_.fields();
  if (f.pathMarqueeStart) {
    interaction_.update([&](Fields& g) { g.pathMarqueeCurrent = current; });
    return;
  }
  if (!f.pathDragTarget) return;
  // The flag is the opposite of Alt, so the two being equal means that Alt changed since the last
  // step. Handles can thus be switched between symmetric and free in mid-drag.
  if (f.pathDragSymmetric == keys.alt) {
    interaction_.update([&](Fields& g) { g.pathDragSymmetric = !keys.alt; });
  }
  applyDrag(current, zoom);
}

// Each step is computed from the snapshot taken at the press and not from the previous step, so
// rounding does not build up and returning the pointer undoes the drag.
void CutPathEditorGestures::applyDrag(Point current, double /*zoom*/) {
  const auto target = CutPathEditTarget::of(state_);
  const Fields& f = interaction_.fields();
  if (!target || !f.pathDragTarget || !f.pathDragPreSnapshot) return;
  const Uuid& stickerID = target->sticker->id;
  const Placement& placement = target->placement;
  const CutPath& before = *f.pathDragPreSnapshot;
  const Point location = placement.normalizedPoint(current);
  const auto& selection = state_.editSession().selectedCutPathNodeIndices();
  // A box gesture back at its start gives the path from before exactly, free of rounding.
  const auto reshape = [&](bool unchanged, const auto& change) {
    state_.setActiveCutPath(stickerID, unchanged ? before : transformed(before, placement, change));
  };

  if (const auto* node = std::get_if<CanvasInteraction::NodeTarget>(&*f.pathDragTarget)) {
    if (selection.size() >= 2 && selection.contains(node->node) && f.pathMultiDragOriginNorm &&
        f.pathMultiDragNodeSnapshots) {
      // All nodes of the group get the same shift from their recorded places: a shift of 0.1 takes
      // nodes at 0.2 and 0.5 to 0.3 and 0.6.
      const Point delta = location - *f.pathMultiDragOriginNorm;
      std::map<NodeID, Point> positions;
      for (const auto& [id, point] : *f.pathMultiDragNodeSnapshots) positions[id] = point + delta;
      state_.moveCutPathNodes(stickerID, positions);
      return;
    }
    const auto anchor = before.node(node->node);
    if (!anchor || !f.pathDragOriginNorm) return;
    // Adding the pointer's travel keeps the gap between pointer and node: a node at 0.50 pressed
    // at 0.51 goes to 0.60, not 0.61, when the pointer reaches 0.61.
    state_.moveCutPathNode(stickerID, node->node,
                           anchor->point + (location - *f.pathDragOriginNorm));
    return;
  }
  const auto* in = std::get_if<CanvasInteraction::InHandleTarget>(&*f.pathDragTarget);
  const auto* out = std::get_if<CanvasInteraction::OutHandleTarget>(&*f.pathDragTarget);
  if (in || out) {
    const NodeID id = in ? in->node : out->node;
    const auto node = before.node(id);
    if (!node || !f.pathDragOriginNorm) return;
    const auto& handle = in ? node->inHandle : node->outHandle;
    if (!handle) return;
    // The third argument tells which handle moves, true for the outgoing one. As with nodes, the
    // handle moves by the pointer's travel and does not jump to it.
    state_.moveCutPathHandle(stickerID, id, out != nullptr, f.pathDragSymmetric,
                             *handle + (location - *f.pathDragOriginNorm));
    return;
  }
  if (std::holds_alternative<CanvasInteraction::BBoxScaleTarget>(*f.pathDragTarget)) {
    if (!f.pathBBoxPivotScreen || !f.pathBBoxStartDistance) return;
    const Point pivot = *f.pathBBoxPivotScreen;
    const Point reach = current - pivot;
    double sx = 1, sy = 1;
    if (state_.lockAspectRatio()) {
      // With the ratio locked, the distance from the pivot sets both axes: pressed 100 away and
      // now 150 away gives 1.5.
      sx = sy = length(reach) / *f.pathBBoxStartDistance;
    } else {
      // Unlocked, each axis has its own ratio: from (80, 40) to (120, 20) off the pivot gives 1.5
      // across and 0.5 down. The floor of 1 prevents dividing by zero when the start is level with
      // the pivot, and the absolute values mean that crossing the pivot does not mirror the path.
      const Point start = f.pathBBoxStartCursor.value_or(pivot) - pivot;
      sx = std::abs(reach.x) / std::max(std::abs(start.x), 1.0);
      sy = std::abs(reach.y) / std::max(std::abs(start.y), 1.0);
    }
    sx = limitedScale(sx);
    sy = limitedScale(sy);
    reshape(sx == 1 && sy == 1, [&](Point p) {
      return pivot + Point{(p.x - pivot.x) * sx, (p.y - pivot.y) * sy};
    });
    return;
  }
  if (std::holds_alternative<CanvasInteraction::BBoxRotateTarget>(*f.pathDragTarget)) {
    if (!f.pathBBoxPivotScreen || !f.pathBBoxStartAngle) return;
    const Point pivot = *f.pathBBoxPivotScreen;
    const Point reach = current - pivot;
    // The difference needs no wrapping where atan2 jumps: from 170 to -170 degrees it is -340,
    // whose sine and cosine equal those of 20.
    const double turn = std::atan2(reach.y, reach.x) - *f.pathBBoxStartAngle;
    const double c = std::cos(turn), s = std::sin(turn);
    reshape(turn == 0, [&](Point p) {
      const Point d = p - pivot;
      return pivot + Point{d.x * c - d.y * s, d.x * s + d.y * c};
    });
    return;
  }
  // What is left is moving the box; its start is missing if the press found no box, and then
  // nothing happens.
  if (!f.pathBBoxStartCursor) return;
  const Point offset = current - *f.pathBBoxStartCursor;
  reshape(offset == Point{}, [&](Point p) { return p + offset; });
}

void CutPathEditorGestures::ended(Point end, double zoom, Keys keys, UndoManager* undoManager) {
  // A copy, so that the values recorded by the gesture hold while the state and the fields are
  // updated below.
  const Fields f = interaction_.fields();
  const Point travel = end - pressPoint_;
  // Compares squares, which avoids a root: travel of (3, 3) gives 18 against 16 and is a drag, (2,
  // 3) gives 13 and is a click. Just the net travel counts, so a drag that comes back near its
  // start ends as a click.
  const bool moved = dot(travel, travel) >= kClickSlop * kClickSlop;
  const auto target = CutPathEditTarget::of(state_);

  if (f.pathMarqueeStart) {
    const auto rect = CanvasInteraction::rectBetween(f.pathMarqueeStart, f.pathMarqueeCurrent);
    if (moved) {
      if (rect && target) {
        std::set<NodeID> selection;
        // Shift adds the enclosed nodes to the selection; without it they replace it, and an empty
        // rectangle clears it.
        if (keys.shift) selection = state_.editSession().selectedCutPathNodeIndices();
        for (const auto& [id, node] : target->path.enumeratedNodes()) {
          const Point p = target->placement.sheetPoint(node.point);
          // Only the node's own point is tested, not its handles. Left and top edges count as
          // inside, right and bottom ones do not.
          if (p.x >= rect->x && p.x < rect->x + rect->width && p.y >= rect->y &&
              p.y < rect->y + rect->height) {
            selection.insert(id);
          }
        }
        state_.editSession().setSelectedCutPathNodeIndices(selection);
      }
      resetGesture();
      return;
    }
  }

  if (f.pathDragTarget && moved) {
    // The live steps have already changed the path, so the commit is given the snapshot as the
    // state to go back to. If the path equals the snapshot, nothing is committed.
    const bool changed = f.pathDragPreSnapshot && target && target->path != *f.pathDragPreSnapshot;
    if (changed) {
      state_.commitCutPathEdit(target->sticker->id, *f.pathDragPreSnapshot, undoManager);
    } else {
      restoreModifiedIfUnchanged(state_, wasModified_, false);
    }
    // The press selected the dragged node, so this applies only if the selection has changed
    // since.
    if (const auto node = std::get_if<CanvasInteraction::NodeTarget>(&*f.pathDragTarget);
        node && !state_.editSession().selectedCutPathNodeIndices().contains(node->node)) {
      state_.editSession().setSelectedCutPathNodeIndices({node->node});
    }
    resetGesture();
    return;
  }

  if (const auto node = nodeOf(f.pathDragTarget)) {
    std::set<NodeID> selection = state_.editSession().selectedCutPathNodeIndices();
    if (!keys.shift) {
      selection = {*node};
    } else if (selectionBeforePress_.contains(*node)) {
      // Asks the selection from before the press, because pressed() may have added the node
      // already; the current one would make every Shift click remove it.
      selection.erase(*node);
    } else {
      selection.insert(*node);
    }
    state_.editSession().setSelectedCutPathNodeIndices(selection);
  } else if (!f.pathDragTarget && target) {
    // Counted before inserting, since a changed count is what shows that a node was added. A click
    // that added none clears the selection unless Shift is held; a click on a box target reaches
    // neither branch and keeps it.
    const std::size_t count = target->path.nodeCount();
    const CutPathEditorHits hits{target->placement, target->path, zoom};
    if (const auto insertion = hits.insertionAt(end)) {
      state_.insertCutPathNode(target->sticker->id, insertion->segment, insertion->t, undoManager);
    }
    const auto after = CutPathEditTarget::of(state_);
    const bool inserted = after && after->path.nodeCount() != count;
    if (!inserted && !keys.shift) state_.editSession().setSelectedCutPathNodeIndices({});
  }
  // A click's live steps, if any, leave the path as it was.
  if (f.pathDragTarget && target && f.pathDragPreSnapshot &&
      target->path == *f.pathDragPreSnapshot) {
    restoreModifiedIfUnchanged(state_, wasModified_, false);
  }
  resetGesture();
}

// Has to run on every way out of ended(), as pressed() refuses to start while a marquee or a drag
// target is set. The marquee is cleared here separately from the drag.
void CutPathEditorGestures::resetGesture() {
  interaction_.update([](Fields& g) { g.pathMarqueeStart = g.pathMarqueeCurrent = std::nullopt; });
  interaction_.resetPathDrag();
}

// On a node this switches between corner and smooth; away from any node it leaves path editing.
void CutPathEditorGestures::doubleClicked(Point at, double zoom, UndoManager* undoManager) {
  const auto target = CutPathEditTarget::of(state_);
  if (!target) return;
  const auto node = CutPathEditorHits{target->placement, target->path, zoom}.nearestNode(at);
  if (!node) {
    exitPathEditing();
    return;
  }
  state_.editSession().setSelectedCutPathNodeIndices({*node});
  state_.toggleNodeSmooth(target->sticker->id, *node, undoManager);
}

// Returns true only when the hovered node changed. No point, or no path being edited, counts as
// hovering nothing.
bool CutPathEditorGestures::hover(std::optional<Point> at, double zoom) {
  std::optional<NodeID> node;
  if (at) {
    if (const auto target = CutPathEditTarget::of(state_)) {
      node = CutPathEditorHits{target->placement, target->path, zoom}.nearestNode(*at);
    }
  }
  if (node == hoveredNode_) return false;
  hoveredNode_ = node;
  return true;
}

std::vector<CutPathNodeMenuItem> CutPathEditorGestures::menuItems() const {
  const auto target = CutPathEditTarget::of(state_);
  if (!target || !hoveredNode_) return {};
  return cutPathNodeMenuItems(target->path, *hoveredNode_);
}

void CutPathEditorGestures::perform(CutPathNodeMenuItem::Action action, UndoManager* undoManager) {
  const auto target = CutPathEditTarget::of(state_);
  if (!target || !hoveredNode_) return;
  // Copied, because deleting resets the member.
  const NodeID node = *hoveredNode_;
  switch (action) {
    case CutPathNodeMenuItem::Action::toggleSmooth:
      state_.editSession().setSelectedCutPathNodeIndices({node});
      state_.toggleNodeSmooth(target->sticker->id, node, undoManager);
      return;
    case CutPathNodeMenuItem::Action::deletePoint:
      state_.deleteCutPathNode(target->sticker->id, node, undoManager);
      // The deleted node's id must not stay selected or hovered, or later actions would use an id
      // that no longer stands for it.
      state_.editSession().setSelectedCutPathNodeIndices({});
      hoveredNode_.reset();
      return;
  }
}

void CutPathEditorGestures::exitPathEditing() {
  state_.editSession().endPathEditing();
  // Without this the menu could still act on the old node when editing starts again.
  hoveredNode_.reset();
}

}  // namespace glimra
