/*
 * Maps a pointer position in sheet points to the part of the edited path under it.
 * CutPathEditTarget::of finds the placement and takes a copy of the path; CutPathEditorHits keeps
 * only references to such a pair, so both must outlive it. Its queries put the path's points
 * through Placer and compare distances on the sheet with radii divided by z(). insertionAt yields
 * to nearestNode and to the handles, so one click never means both a node and a new point.
 */
#include "ui/canvas/cut_path_editor_hits.h"

#include <algorithm>
#include <cmath>

#include "state/app_state.h"
#include "state/placement_index.h"

namespace glimra {
namespace {

using Target = CanvasInteraction::PathDragTarget;
using Handle = CanvasInteraction::ResizeHandle;

// Sticker-box points to sheet points through one placement, its turn worked out once.
class Placer {
 public:
  // Only a reference is kept, so the placement must outlive the Placer. The rotation is in
  // radians.
  explicit Placer(const Placement& placement)
      : p_(placement), c_(std::cos(placement.rotation)), s_(std::sin(placement.rotation)) {}

  // The offset from the box centre is scaled before it is turned; the other order would skew a box
  // that is not square. With width 40 and no rotation, (1, 0.5) lands 20 to the right of the
  // position.
  Point operator()(Point normalized) const {
    const double dx = (normalized.x - 0.5) * p_.size.width;
    const double dy = (normalized.y - 0.5) * p_.size.height;
    return {p_.position.x + c_ * dx - s_ * dy, p_.position.y + s_ * dx + c_ * dy};
  }

 private:
  const Placement& p_;
  double c_;
  double s_;
};

bool within(Point a, Point b, double radius) {
  const Point d = a - b;
  return d.x * d.x + d.y * d.y <= radius * radius;
}

// The last node in drawing order within `radius`.
std::optional<NodeID> lastAnchorWithin(const CutPath& path, const Placer& place, Point at,
                                       double radius) {
  // The indices are signed so that counting down can pass zero and end the loop, also for an empty
  // list.
  for (int s = static_cast<int>(path.subpaths.size()) - 1; s >= 0; --s) {
    const auto& nodes = path.subpaths[static_cast<std::size_t>(s)].nodes;
    for (int n = static_cast<int>(nodes.size()) - 1; n >= 0; --n) {
      if (within(place(nodes[static_cast<std::size_t>(n)].point), at, radius)) return NodeID{s, n};
    }
  }
  return std::nullopt;
}

// The point of the segment a→b closest to `at`, as its parameter and distance.
std::pair<double, double> projectOnChord(Point at, Point a, Point b) {
  const Point ab = b - a;
  const double squared = dot(ab, ab);
  // Clamping keeps the result on the segment, and a chord of no length gives its start instead of
  // dividing by zero. For a = (0, 0), b = (10, 0), the point (4, 3) gives u = 0.4 and distance 3;
  // (14, 3) gives u = 1 and distance 5.
  const double u = squared > 0 ? std::clamp(dot(at - a, ab) / squared, 0.0, 1.0) : 0.0;
  return {u, distance(at, a + ab * u)};
}

Point bezier(Point a, Point c1, Point c2, Point b, double t) {
  const double m = 1 - t;
  return a * (m * m * m) + c1 * (3 * m * m * t) + c2 * (3 * m * t * t) + b * (t * t * t);
}

}  // namespace

std::optional<CutPathEditTarget> CutPathEditTarget::of(const AppState& state) {
  const auto& editedSticker = state.editSession().pathEditStickerID();
  if (!editedSticker) return std::nullopt;
  std::vector<const Placement*> candidates;
  if (const auto& named = state.editSession().pathEditPlacementID()) {
    if (const Placement* placement = findPlacement(state, *named)) candidates.push_back(placement);
  }
  // A named placement that is found stays the sole candidate: if it shows another sticker or has
  // no active path, the result is none, not some other placement.
  if (candidates.empty()) {
    for (const Placement& placement : state.placements()) candidates.push_back(&placement);
  }
  for (const Placement* placement : candidates) {
    const Sticker* sticker = state.sticker(placement->stickerID);
    if (!sticker || sticker->id != *editedSticker) continue;
    std::optional<CutPath> active = state.activeCutPath(*sticker);
    if (!active) continue;
    // Placement and path are the target's own, but the sticker is a pointer obtained from the
    // state and must not be kept beyond the sticker's life there.
    return CutPathEditTarget{*placement, sticker, std::move(*active)};
  }
  return std::nullopt;
}

double CutPathEditorHits::z() const {
  return std::max(zoomScale, 0.1);
}

std::optional<ViewportCutPathEditorChrome::BBoxGeometry> CutPathEditorHits::bbox() const {
  return ViewportCutPathEditorChrome::bboxGeometry(placement, path, metrics.bboxOutset / z(),
                                                   metrics.bboxRotateOffset / z());
}

std::optional<Target> CutPathEditorHits::hitTest(Point at, const std::set<NodeID>& selected) const {
  const double boxRadius = metrics.bboxHandleHitRadius / z();
  if (const auto box = bbox()) {
    if (within(box->rotateKnob, at, boxRadius)) return CanvasInteraction::BBoxRotateTarget{};
    if (within(box->center, at, boxRadius)) return CanvasInteraction::BBoxMoveTarget{};
    // Listed in the order of box->corners, since the index pairs each point with its handle.
    constexpr Handle corners[] = {Handle::topLeft, Handle::topRight, Handle::bottomRight,
                                  Handle::bottomLeft};
    for (std::size_t i = 0; i < 4; ++i) {
      if (within(box->corners[i], at, boxRadius)) {
        return CanvasInteraction::BBoxScaleTarget{corners[i]};
      }
    }
  }
  const Placer place(placement);
  // Little more than half the anchor's size: a press on the anchor itself takes the node even when
  // a handle lies there, while one slightly beside it can still reach the handle.
  if (const auto node = lastAnchorWithin(path, place, at, 0.55 * metrics.anchorSize / z())) {
    return CanvasInteraction::NodeTarget{*node};
  }
  if (selected.size() == 1) {
    const NodeID id = *selected.begin();
    // A selection may name a node the path does not have; then the handles are skipped.
    if (const auto node = path.node(id)) {
      const double radius = metrics.handleHitRadius / z();
      if (node->inHandle && within(place(*node->inHandle), at, radius)) {
        return CanvasInteraction::InHandleTarget{id};
      }
      if (node->outHandle && within(place(*node->outHandle), at, radius)) {
        return CanvasInteraction::OutHandleTarget{id};
      }
    }
  }
  if (const auto node = lastAnchorWithin(path, place, at, metrics.anchorHitRadius / z())) {
    return CanvasInteraction::NodeTarget{*node};
  }
  return std::nullopt;
}

std::optional<NodeID> CutPathEditorHits::nearestNode(Point at) const {
  const Placer place(placement);
  const double radius = metrics.anchorHitRadius / z();
  std::optional<NodeID> best;
  double bestDistance = radius * radius;
  for (std::size_t s = 0; s < path.subpaths.size(); ++s) {
    const auto& nodes = path.subpaths[s].nodes;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
      const Point d = place(nodes[n].point) - at;
      const double squared = d.x * d.x + d.y * d.y;
      // Starting from the squared radius makes reach and best one test. With nodes 2 and 5 away
      // inside a radius of 6, this takes the one at 2, whereas lastAnchorWithin takes whichever is
      // drawn later.
      if (squared <= bestDistance) {
        bestDistance = squared;
        best = NodeID{static_cast<int>(s), static_cast<int>(n)};
      }
    }
  }
  return best;
}

std::optional<CutPathEditorHits::Insertion> CutPathEditorHits::insertionAt(Point at) const {
  if (path.nodeCount() < 2 || nearestNode(at)) return std::nullopt;
  const Placer place(placement);
  const double handleRadius = metrics.handleHitRadius / z();
  for (const Subpath& subpath : path.subpaths) {
    for (const CutNode& node : subpath.nodes) {
      // The handles of all nodes block an insertion, not just those of the selected one.
      for (const auto& handle : {node.inHandle, node.outHandle}) {
        if (handle && distance(place(*handle), at) < handleRadius) return std::nullopt;
      }
    }
  }
  // Doubles as the reach and the best distance so far. The comparisons are strict, so the earlier
  // segment wins a tie.
  double best = metrics.segmentInsertRadius / z();
  const double step = 2 / z();
  std::optional<Insertion> candidate;
  for (std::size_t s = 0; s < path.subpaths.size(); ++s) {
    const Subpath& subpath = path.subpaths[s];
    const std::size_t n = subpath.nodes.size();
    // Also keeps n - 1 from wrapping around for a subpath without nodes.
    if (n < 2) continue;
    // Four nodes make four segments when closed, the last running from node 3 back to node 0, and
    // three when open.
    const std::size_t segments = subpath.isClosed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const CutNode& from = subpath.nodes[i];
      const CutNode& to = subpath.nodes[(i + 1) % n];
      const Point a = place(from.point), b = place(to.point);
      const NodeID segment{static_cast<int>(s), static_cast<int>(i)};
      if (!from.outHandle && !to.inHandle) {
        if (a == b) continue;
        const auto [t, d] = projectOnChord(at, a, b);
        if (d < best) {
          best = d;
          candidate = Insertion{segment, t};
        }
        continue;
      }
      // A missing handle falls on its own node, so the segment is still a cubic.
      const Point c1 = from.outHandle ? place(*from.outHandle) : a;
      const Point c2 = to.inHandle ? place(*to.inHandle) : b;
      // The control polygon is at least as long as the curve, so no curve point is farther than
      // this from a. With hull 30 and best 6, a pointer 40 from a is at least 10 from the curve.
      const double hull = distance(a, c1) + distance(c1, c2) + distance(c2, b);
      // Far from the hull's reach no chord can come closer than the best so far.
      if (distance(at, a) - hull > best) continue;
      // One chord for about every two screen points, within limits: at zoom 1 a hull of 100 gives
      // 50 chords, 20 gives 32 and 1000 gives 256.
      const int k = std::clamp(static_cast<int>(std::ceil(hull / step)), 32, 256);
      Point previous = a;
      for (int j = 0; j < k; ++j) {
        const Point next = bezier(a, c1, c2, b, static_cast<double>(j + 1) / k);
        const auto [u, d] = projectOnChord(at, previous, next);
        if (d < best) {
          best = d;
          // The chords split the parameter evenly: halfway along chord 10 of 50 is t = 10.5 / 50 =
          // 0.21.
          candidate = Insertion{segment, (j + u) / k};
        }
        previous = next;
      }
    }
  }
  return candidate;
}

}  // namespace glimra
