#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "platform/uuid.h"
#include "ui/canvas/snap_guide.h"

namespace glimra {

// The transient state of the pointer gesture in progress on one canvas, shared by
// everything that takes part in it (the sheet, the placements, the selection handles, the
// cut-path editor). None of it is document state: it is not saved, undone or shared with
// the rest of the application. Positions are in sheet points unless told otherwise.
class CanvasInteraction : public QObject {
  Q_OBJECT

 public:
  // The eight handles of a selection box or of the path editor's bounding box.
  enum class ResizeHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

  // What a path-editor drag grabbed.
  struct NodeTarget {
    NodeID node;
    friend bool operator==(const NodeTarget&, const NodeTarget&) = default;
  };
  struct InHandleTarget {
    NodeID node;
    friend bool operator==(const InHandleTarget&, const InHandleTarget&) = default;
  };
  struct OutHandleTarget {
    NodeID node;
    friend bool operator==(const OutHandleTarget&, const OutHandleTarget&) = default;
  };
  struct BBoxScaleTarget {
    ResizeHandle handle;
    friend bool operator==(const BBoxScaleTarget&, const BBoxScaleTarget&) = default;
  };
  struct BBoxMoveTarget {
    friend bool operator==(const BBoxMoveTarget&, const BBoxMoveTarget&) = default;
  };
  struct BBoxRotateTarget {
    friend bool operator==(const BBoxRotateTarget&, const BBoxRotateTarget&) = default;
  };
  using PathDragTarget = std::variant<NodeTarget, InHandleTarget, OutHandleTarget, BBoxScaleTarget,
                                      BBoxMoveTarget, BBoxRotateTarget>;

  struct Fields {
    std::optional<Uuid> dragID;      // placement moved by a placement drag
    std::optional<Uuid> resizingID;  // placement resized by a selection handle
    std::optional<ResizeHandle> resizingHandle;
    std::optional<Uuid> rotatingID;  // placement turned by the rotate knob
    double rotateDelta = 0;          // radians added by that rotate drag
    bool isShiftHeld = false;
    std::optional<Point> marqueeStart;
    std::optional<Point> marqueeEnd;
    std::vector<SnapGuide> snapGuides;  // of the placement drag in progress
    std::optional<PathDragTarget> pathDragTarget;
    std::optional<CutPath> pathDragPreSnapshot;  // the edited path when the drag began
    bool pathDragSymmetric = true;               // a handle drag mirrors the opposite handle
    std::optional<Point> pathMultiDragOriginNorm;
    std::optional<std::map<NodeID, Point>> pathMultiDragNodeSnapshots;
    std::optional<Point> pathMarqueeStart;
    std::optional<Point> pathMarqueeCurrent;
    std::optional<Point> pathDragOriginNorm;
    std::optional<Point> pathBBoxPivotScreen;  // screen points
    std::optional<double> pathBBoxStartDistance;
    std::optional<double> pathBBoxStartAngle;
    std::optional<Point> pathBBoxStartCursor;

    friend bool operator==(const Fields&, const Fields&) = default;
  };

  explicit CanvasInteraction(QObject* parent = nullptr) : QObject(parent) {}

  const Fields& fields() const { return fields_; }
  // Changes any fields and announces the change once.
  void update(const std::function<void(Fields&)>& change);

  // Ends a placement drag: no dragged placement, no guides.
  void endDrag();
  void endResize();
  // Ends a path-editor drag; the node marquee is left to the editor.
  void resetPathDrag();

  std::optional<Rect> marqueeRect() const;
  std::optional<Rect> pathMarqueeRect() const;

  // The rectangle spanned by two points; nothing when either is missing.
  static std::optional<Rect> rectBetween(const std::optional<Point>& a,
                                         const std::optional<Point>& b);

 signals:
  void changed();

 private:
  Fields fields_;
};

}  // namespace glimra
