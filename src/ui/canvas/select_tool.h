#pragma once

#include <optional>
#include <set>
#include <vector>

#include "model/placement.h"
#include "platform/uuid.h"
#include "ui/canvas/canvas_press_target.h"
#include "ui/canvas/canvas_tool.h"
#include "ui/canvas/pan_drag.h"
#include "ui/canvas/placement_gestures.h"
#include "ui/canvas/selection_frame.h"
#include "ui/canvas/selection_overlay.h"
#include "ui/canvas/sheet_view.h"

namespace glimra {

class AppState;
class CanvasInteraction;
class CanvasToolHost;

// Selects and arranges the placements, the canvas's tool while no cut path is edited. A click
// on a placement selects it (Ctrl adds it or takes it out), a double click edits its cut
// path, a drag moves the selection with snapping; the handles and knob of a selected
// placement resize and turn it. A drag on the empty sheet selects by marquee, a click on it or
// around it empties the selection, and a drag with Shift held pans. Delete removes the
// selection and Escape empties it; the right button opens the placement's menu or the
// canvas's. Its chrome is the selected placements' frames with their handles.
class SelectTool : public CanvasTool {
 public:
  SelectTool(CanvasToolHost& host, AppState& state, CanvasInteraction& interaction);

  void pressed(const CanvasPointer& pointer) override;
  void doubleClicked(const CanvasPointer& pointer) override;
  bool holdsPress() const override { return press_.has_value(); }
  void dragged(const CanvasPointer& pointer) override;
  void released(const CanvasPointer& pointer) override;
  void abandonPress() override;

  bool keyPressed(const QKeyEvent& event) override;
  // Placements take the right button only while no pan is armed.
  void contextMenu(QPointF position, const QPoint& globalPosition) override;
  void paintChrome(QPainter& painter, const CanvasViewGeometry& view) override;

  // The state's placements changed: a resize or turn whose placement left the sheet ends.
  void placementsChanged();
  // The state announced its selection, changed or not. A resize or turn whose placement left
  // it ends; a real change ends path editing. Returns whether the canvas should take the
  // keyboard focus, so that Delete and Escape reach it.
  bool selectionAssigned();
  // The library's stickers changed: the selection frames are found anew.
  void stickersChanged() { frames_.clear(); }
  // Cuts have landed: the frames that stood in for them are measured again.
  void cutsLanded() { frames_.forgetStandIns(); }

 private:
  // A left-button press and what it has turned into so far.
  struct Press {
    PanDrag pan;
    Point sheetPoint;
    CanvasPressTarget target;
    std::optional<SelectionHandleHit> handle;  // a resize handle or the rotate knob taken
    bool dragging = false;     // the placement's drag or the sheet's marquee is recognised
    bool doubleClick = false;  // the second press of a double click
  };

  // What a press takes: a selection handle, else a placement, the sheet or the canvas.
  Press pressAt(QPointF position);
  // A resize or rotation whose placement left the selection or the sheet ends.
  void endHandleGesturesLeaving();
  bool sheetGesturesSuspended(Qt::KeyboardModifiers modifiers) const;
  std::vector<Placement> selectedPlacements() const;
  void showPlacementMenu(const Uuid& placementID, const QPoint& globalPosition);

  CanvasToolHost& host_;
  AppState& state_;
  SheetView sheet_;
  PlacementGestures placements_;
  SelectionOverlay overlay_;
  SelectionFrames frames_;
  std::optional<Press> press_;
  std::set<Uuid> lastSelection_;
};

}  // namespace glimra
