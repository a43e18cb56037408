#pragma once

#include <QPainter>
#include <QString>

#include "model/geometry_types.h"

namespace glimra {

// The invitation an empty sheet shows: a dashed square, what to drag onto the sheet and a
// word on packing, stacked in the sheet's middle. Drawn in sheet points, so it grows with
// the zoom, in faint black on the paper in light and dark alike; it takes no input.
struct CanvasEmptyHint {
  Size sheetSize;
  bool sheetCuts = true;

  // "Drag stickers here" on a sheet that is cut, "Drag images here" on one only printed.
  static QString title(bool sheetCuts);
  static QString subtitle();

  void draw(QPainter& painter) const;
};

}  // namespace glimra
