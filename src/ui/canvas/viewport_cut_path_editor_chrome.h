#pragma once

#include <QPainter>
#include <QRectF>
#include <array>
#include <optional>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"
#include "ui/canvas/canvas_interaction.h"

namespace glimra {

class AppState;
class CutPathAnchorSprites;
class DeferredCutResolver;

// The chrome of the cut-path editor, drawn over the zoomed sheet in canvas points so that it
// keeps its size on screen: the other layers faintly, the ghost of the outline as it will be
// cut, the edited path, its bounding box with corner handles and rotate knob, the Bezier
// handles of the one selected node, the anchors and the node marquee. It only draws; the
// editor's gestures hit the same places.
struct ViewportCutPathEditorChrome {
  // Screen points: canvas points here, divided by the zoom where the editor works in sheet
  // points. The hit radii serve the editor's pointer input.
  struct Metrics {
    double anchorSize = 10;
    double handleDotSize = 7;
    double bboxHandleSize = 9;
    double bboxOutset = 6;
    double bboxRotateOffset = 26;
    double anchorHitRadius = 9;  // also hover, double click and insertion's distance from nodes
    double handleHitRadius = 8;
    double segmentInsertRadius = 10;
    double bboxHandleHitRadius = 10;
  };

  // What is being edited, found anew on each draw.
  struct EditContext {
    Placement placement;        // sheet points
    Placement screenPlacement;  // canvas points
    Sticker sticker;
    CutPath displayPath;               // the active layer's own path
    std::optional<CutPath> ghostPath;  // that path as it will be cut
    bool perfCut = false;
  };

  // The box around the nodes and handles, outset, turned with the placement; canvas points.
  struct BBoxGeometry {
    std::array<Point, 4> corners;  // top-left, top-right, bottom-right, bottom-left
    Point center;
    Point topMid;
    Point rotateKnob;

    friend bool operator==(const BBoxGeometry&, const BBoxGeometry&) = default;
  };

  const AppState& state;
  const CanvasInteraction::Fields& interaction;
  std::optional<Rect> pathMarquee;  // sheet points
  Point sheetOrigin;
  double zoomScale = 1;
  Metrics metrics;
  std::optional<NodeID> hoveredNode;  // drawn larger
  // Kept anchor pictures, for a canvas that draws the chrome every frame; none: drawn anew.
  CutPathAnchorSprites* anchorSprites = nullptr;
  // Where the ghost and the other layers' outlines come from without waiting: what stands in
  // for those still on their way is drawn meanwhile.
  DeferredCutResolver& cuts;

  // The placement edited: the one named by the state, else the first of the edited sticker
  // that has an active path. None without path editing.
  std::optional<EditContext> editContext() const;
  // No box for fewer than two nodes or nodes on one line.
  static std::optional<BBoxGeometry> bboxGeometry(const EditContext& context,
                                                  const Metrics& metrics);
  // The same box for a path placed through `placement`, in that placement's points.
  static std::optional<BBoxGeometry> bboxGeometry(const Placement& placement, const CutPath& path,
                                                  double outset, double rotateOffset);
  // Draws the chrome and answers its changingArea().
  std::optional<QRectF> draw(QPainter& painter) const;
  // A box, in canvas points, around everything a step of the editor's gestures can change:
  // the ghost, the edited path with its anchors and handles, the bounding box and the node
  // marquee. The other layers' outlines stay as they are. None without path editing.
  std::optional<QRectF> changingArea() const;

 private:
  void drawBoundingBox(QPainter& painter, const EditContext& context) const;
  // The node marquee in canvas points.
  std::optional<QRectF> marqueeRect() const;
  std::optional<QRectF> changingArea(const EditContext& context) const;
};

}  // namespace glimra
