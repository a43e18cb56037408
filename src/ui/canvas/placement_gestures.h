#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "model/geometry_types.h"
#include "platform/uuid.h"
#include "ui/canvas/canvas_snapping.h"

namespace glimra {

class AppState;
class CanvasInteraction;
class LibraryManager;
class UndoManager;

// Live changes of a gesture mark the document modified as they go; a gesture that ends where
// it began leaves the mark as it found it.
void restoreModifiedIfUnchanged(AppState& state, bool wasModified, bool changed);

// What a click, double click or drag on a placed sticker does. A drag moves the placement
// with every other selected one, snapping the dragged one to the sheet and the other
// placements; in a locked layout it moves the artwork inside the placement instead. Live
// changes are made without undo; the end of a drag registers one undo step from the values
// remembered at its start. The canvas has one of these for all its placements.
class PlacementGestures {
 public:
  PlacementGestures(AppState& state, CanvasInteraction& interaction)
      : state_(state), interaction_(interaction) {}

  // A click: selects the placement, or with `extending` (Ctrl) adds it or takes it out.
  void tap(const Uuid& id, bool extending);
  // A double click: the placement alone is selected, then its sticker's cut path is edited,
  // or in a locked layout a replacement image is asked for.
  void doubleTap(const Uuid& id, LibraryManager& libraryManager, UndoManager* undoManager);
  // Selects the placement alone unless it already belongs to the selection.
  void selectIfNeeded(const Uuid& id);

  // A change of a drag of placement `id` by `translation` (sheet points). Nothing while
  // `suspended` (pan mode, Space or Shift).
  void dragChanged(const Uuid& id, Point translation, bool suspended);
  // The end of that drag, whatever is held then: an interrupted drag is still wound up, so
  // that it blocks no later drag or marquee.
  void dragEnded(const Uuid& id, UndoManager* undoManager);

 private:
  void move(const Uuid& id, Point translation);
  void reposition(const Uuid& id, Point translation);

  AppState& state_;
  CanvasInteraction& interaction_;
  Point dragStartPosition_;
  std::vector<std::pair<Uuid, Point>> groupDragStart_;  // in the sheet's order
  Point rasterStartOffset_;
  bool wasModified_ = false;
  // The cut outlines' bounds, found once per drag.
  std::optional<CutNodeBounds> bounds_;
};

}  // namespace glimra
