#pragma once

#include "model/geometry_types.h"

namespace glimra {

class AppState;
class CanvasInteraction;
class UndoManager;

// What the sheet itself does with the gestures no placement took and with its keys: the
// marquee, the tap on the empty sheet, Delete and Escape, and ending path editing when the
// selection changes. Positions are in sheet points. `suspended` is true while pan mode or
// Space arms a pan or Shift is held: the sheet's marquee and tap then stand aside.
class SheetView {
 public:
  SheetView(AppState& state, CanvasInteraction& interaction)
      : state_(state), interaction_(interaction) {}

  static bool backgroundGesturesSuspended(bool panArmed, bool shiftHeld) {
    return panArmed || shiftHeld;
  }

  // A change of the drag that started on the empty sheet at `start`.
  void marqueeChanged(Point start, Point current, bool suspended);
  // Its end: the placements whose centres the marquee holds become the selection, or join
  // it when `adding`.
  void marqueeEnded(bool suspended, bool adding);
  void backgroundTapped(bool suspended);

  // Delete and Backspace: the selected points of the edited path (none selected, nothing),
  // else the selected placements, as one undo step.
  void deleteKeyPressed(UndoManager* undoManager);
  // Escape ends path editing, else empties the selection.
  void escapeKeyPressed();
  // Any change of the selection ends path editing. True when the sheet should take the
  // keyboard focus, so that Delete and Escape reach it.
  bool selectionChanged();

 private:
  AppState& state_;
  CanvasInteraction& interaction_;
};

}  // namespace glimra
