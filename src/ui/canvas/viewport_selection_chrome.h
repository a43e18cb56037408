#pragma once

#include <QPainter>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "ui/canvas/selection_frame.h"

namespace glimra {

// The selection chrome drawn over the zoomed sheet in canvas points, so that it keeps its
// size on screen at every zoom: for each selected placement its frame, turned with it, and
// (unless the layout is locked) eight square resize handles and a rotate knob on a short
// stem. It only draws; the handles' gestures are the selection overlay's, at the same places.
struct ViewportSelectionChrome {
  const std::vector<Placement>& placements;  // the selected ones, in the sheet's order
  SelectionFrames& frames;
  Point sheetOrigin;
  double zoomScale = 1;
  bool showsHandles = true;
  SelectionChromeMetrics metrics;

  void draw(QPainter& painter) const;
};

// One square handle of side `size` centred on `centre`, turned by `rotation`: white with an
// orange border.
void drawRotatedSquareHandle(QPainter& painter, Point centre, double size, double rotation);

}  // namespace glimra
