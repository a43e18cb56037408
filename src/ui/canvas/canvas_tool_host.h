#pragma once

#include <QPainterPath>
#include <QPoint>
#include <optional>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "ui/canvas/canvas_view_geometry.h"

class QWidget;

namespace glimra {

class DeferredCutResolver;
class LibraryManager;
class UndoManager;

// What the canvas tools ask of the canvas they work on.
class CanvasToolHost {
 public:
  // Where the sheet is shown now, on its way to the state's zoom and pan.
  virtual CanvasViewGeometry displayedView() const = 0;
  // Pan mode is on or Space is held: a drag pans.
  virtual bool isPanArmed() const = 0;
  // Handed to every command that registers an undo step.
  virtual UndoManager& undoManager() const = 0;
  virtual LibraryManager& libraryManager() const = 0;
  // Where the placements' cuts come from without waiting.
  virtual DeferredCutResolver& cutResolver() const = 0;
  // The clip of the placement's artwork as the canvas has drawn it; none while it is being
  // worked out.
  virtual std::optional<QPainterPath> knownArtworkClip(const Placement& placement) = 0;
  // The canvas itself: repainted by the tools and the parent of their menus.
  virtual QWidget& widget() = 0;
  // Shows the sheet moved by `offset` (canvas points) while a pan drag runs; zero: where it
  // is.
  virtual void previewPan(Size offset) = 0;
  // Ends a pan drag: the preview goes, and the sheet moves by `offset` at once if given.
  virtual void endPan(std::optional<Size> offset) = 0;
  // The canvas's own menu (paste, pack and the view's switches) at `globalPosition`.
  virtual void showCanvasMenu(const QPoint& globalPosition) = 0;

 protected:
  ~CanvasToolHost() = default;
};

}  // namespace glimra
