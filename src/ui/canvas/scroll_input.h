#pragma once

#include <QPoint>
#include <Qt>

#include "model/geometry_types.h"
#include "ui/canvas/canvas_view_geometry.h"

class QWheelEvent;

namespace glimra {

// How far one notch of a mouse wheel moves, in canvas points.
inline constexpr double kPointsPerWheelNotch = 20;

// One scroll of a wheel or touchpad in canvas points, with Qt's signs: positive moves the
// content right and down. A precise scroll (touchpad) reports exact distances; a notched
// wheel reports whole notches.
struct ScrollInput {
  double dx = 0;
  double dy = 0;
  bool precise = false;

  friend bool operator==(const ScrollInput&, const ScrollInput&) = default;
};

// The parts of a wheel event that matter. The X11 platform swaps a wheel's axes while Alt
// is held (to scroll sideways); `altSwapsAxes` says that happened, and the swap is undone
// so that Alt with the wheel zooms.
struct WheelReading {
  QPoint angleDelta;  // eighths of a degree; 120 per notch
  QPoint pixelDelta;  // present for some precise devices
  bool fromTouchpad = false;
  bool hasScrollPhase = false;  // a touchpad gesture's begin, update, end or momentum
  bool altSwapsAxes = false;

  ScrollInput input() const;
  static WheelReading of(const QWheelEvent& event);
};

struct CanvasViewChange {
  double zoom = 1;
  Size pan;

  friend bool operator==(const CanvasViewChange&, const CanvasViewChange&) = default;
};

// Whether a scroll with these keys zooms: Ctrl, as Linux editors do, or Alt.
bool scrollZooms(Qt::KeyboardModifiers modifiers);

// A scroll over the canvas: when `zooms` it zooms about the cursor; with Shift a wheel pans
// sideways; otherwise it pans along both axes (a notched wheel's sideways axis reversed).
CanvasViewChange scrolledView(const CanvasViewGeometry& view, ScrollInput input, bool zooms,
                              bool shiftHeld, Point cursor);

}  // namespace glimra
