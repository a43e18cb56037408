#pragma once

#include <optional>
#include <set>

#include "model/geometry_types.h"
#include "model/peel_tab.h"
#include "platform/uuid.h"
#include "ui/canvas/canvas_interaction.h"

namespace glimra {

class AppState;
class UndoManager;

// The size and centre a resize handle drag gives a placement.
struct ResizeOutcome {
  Size size;
  Point position;

  friend bool operator==(const ResizeOutcome&, const ResizeOutcome&) = default;
};

// Resizing and turning one selected placement with its handles and rotate knob: live changes
// without undo while the pointer moves, one undo step from the start values when it ends.
// The canvas has one of these; it serves whichever placement's handle was grabbed.
class SelectionOverlay {
 public:
  using ResizeHandle = CanvasInteraction::ResizeHandle;

  SelectionOverlay(AppState& state, CanvasInteraction& interaction)
      : state_(state), interaction_(interaction) {}

  // The geometry of a handle drag by `translation` (sheet axes) from the start size and
  // centre of a placement turned by `rotation`. The translation is taken into the
  // placement's own axes; the opposite edge or corner stays put while no side reaches the
  // 20-point minimum. `keepAspect` scales both sides by one factor.
  static ResizeOutcome resized(ResizeHandle handle, bool keepAspect, Point translation,
                               Point startPosition, Size startSize, double rotation);
  // The rotation a knob drag from `from` to `to` around `centre` gives a placement that
  // started at `startRotation`; `snap` rounds it to whole steps of 15 degrees.
  static double rotated(double startRotation, Point centre, Point from, Point to, bool snap);

  // A change of a handle drag of placement `id`. `freeAspect` (Alt held) lifts the aspect
  // lock. The first change switches an enabled peel tab off until the drag ends.
  void resizeChanged(const Uuid& id, ResizeHandle handle, Point translation, bool freeAspect);
  // Registers the resize as one undo step when it changed something, and brings the peel
  // tab back whatever happened.
  void resizeEnded(UndoManager* undoManager);

  // A change of a rotate-knob drag of placement `id` from `start` to `current` (sheet points).
  void rotateChanged(const Uuid& id, Point start, Point current);
  void rotateEnded(UndoManager* undoManager);

  // Ends a gesture whose placement is no longer selected or no longer on the sheet, as if
  // its pointer had been released.
  void endGesturesLeaving(const std::set<Uuid>& selection, UndoManager* undoManager);
  // Ends whatever gesture runs (the pointer grab was lost).
  void endGestures(UndoManager* undoManager);
  // The placements changed: a placement deleted while its tab was off for a resize gets the
  // tab back when it returns (its deletion is undone).
  void placementsChanged();

  bool isResizing() const { return resize_.has_value(); }
  bool isRotating() const { return rotate_.has_value(); }

 private:
  struct ResizeStart {
    Uuid id;
    ResizeHandle handle;
    Size size;
    Point position;
    std::optional<PeelTab> peelTab;
    std::optional<Uuid> peelTabLayerID;
    bool disabledPeelTab = false;
    bool wasModified = false;
  };
  struct RotateStart {
    Uuid id;
    double rotation = 0;
    bool wasModified = false;
  };

  AppState& state_;
  CanvasInteraction& interaction_;
  std::optional<ResizeStart> resize_;
  std::optional<RotateStart> rotate_;
  // A resized placement that was deleted with its tab switched off.
  struct OrphanedTab {
    Uuid id;
    PeelTab off;
    PeelTab on;
    std::optional<Uuid> layerID;
  };
  std::optional<OrphanedTab> orphanedTab_;
};

}  // namespace glimra
