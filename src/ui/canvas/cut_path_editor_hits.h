#pragma once

#include <optional>
#include <set>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"
#include "ui/canvas/canvas_interaction.h"
#include "ui/canvas/viewport_cut_path_editor_chrome.h"

namespace glimra {

class AppState;

// The placement whose sticker's path is edited and that path: the placement the state names,
// else the first of the edited sticker that has an active path. None without path editing.
struct CutPathEditTarget {
  Placement placement;  // sheet points
  const Sticker* sticker = nullptr;
  CutPath path;  // the active layer's own path, in the sticker box

  static std::optional<CutPathEditTarget> of(const AppState& state);
};

// Where the path editor's pointer input lands, in sheet points: what a press grabs, the node
// nearest the pointer and the place on a segment a click inserts a point. The sizes are screen
// points, divided by the zoom (never below 0.1) so that the targets keep their size on screen
// and match the chrome drawn over them.
struct CutPathEditorHits {
  using Metrics = ViewportCutPathEditorChrome::Metrics;
  struct Insertion {
    NodeID segment;  // the segment from this node to the next
    double t = 0;
    friend bool operator==(const Insertion&, const Insertion&) = default;
  };

  const Placement& placement;
  const CutPath& path;
  double zoomScale = 1;
  Metrics metrics;

  double z() const;
  // The bounding box in sheet points; none for fewer than two nodes or nodes on one line.
  std::optional<ViewportCutPathEditorChrome::BBoxGeometry> bbox() const;
  // The first of: rotate knob, box centre, box corners, anchors (tight), the one selected
  // node's handles, anchors (loose). Among anchors the last drawn wins.
  std::optional<CanvasInteraction::PathDragTarget> hitTest(Point at,
                                                           const std::set<NodeID>& selected) const;
  // The closest node within reach; the later one on equal distances.
  std::optional<NodeID> nearestNode(Point at) const;
  // The segment point closest to `at` within reach, away from every node and handle.
  std::optional<Insertion> insertionAt(Point at) const;
};

}  // namespace glimra
