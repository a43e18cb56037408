#pragma once

#include <QPoint>
#include <QPointF>
#include <optional>

#include "model/geometry_types.h"

class QKeyEvent;
class QPainter;

namespace glimra {

struct CanvasViewGeometry;

inline Point pointOf(QPointF p) {
  return {p.x(), p.y()};
}

// A left-button event as a canvas tool sees it: where the pointer is, in canvas points, and
// the keys held with it.
struct CanvasPointer {
  QPointF position;
  Qt::KeyboardModifiers modifiers;
};

// One way the canvas takes the pointer and the keys: arranging placements, editing a cut
// path, panning. The canvas forwards its input to the tool active when the input comes, but
// a left-button press stays with the tool that took it until its release, even when another
// tool becomes active meanwhile (Space pressed in the middle of a drag).
class CanvasTool {
 public:
  virtual ~CanvasTool() = default;

  // A left-button press.
  virtual void pressed(const CanvasPointer& pointer) = 0;
  // The second press of a double click, in place of its press.
  virtual void doubleClicked(const CanvasPointer& pointer) = 0;
  // Whether a press this tool took still waits for its release.
  virtual bool holdsPress() const = 0;
  // The pointer moved with that press held.
  virtual void dragged(const CanvasPointer& pointer) = 0;
  virtual void released(const CanvasPointer& pointer) = 0;
  // The press's release will not come (the window lost the pointer): its gesture ends where
  // it is.
  virtual void abandonPress() = 0;

  // The pointer moved without a press; none: it left the canvas.
  virtual void hovered(std::optional<QPointF> /*position*/) {}
  // Returns whether the tool took the key.
  virtual bool keyPressed(const QKeyEvent& /*event*/) { return false; }
  // The right button or the menu key at `position`; a menu opens at `globalPosition`.
  virtual void contextMenu(QPointF position, const QPoint& globalPosition) = 0;

  // Draws the tool's chrome over the sheet, in canvas points, above everything else.
  virtual void paintChrome(QPainter& /*painter*/, const CanvasViewGeometry& /*view*/) {}
  // The pointer's shape over the canvas; none: the usual arrow.
  virtual std::optional<Qt::CursorShape> cursor() const { return std::nullopt; }
};

}  // namespace glimra
