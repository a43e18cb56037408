#pragma once

#include <QImage>
#include <QPainter>
#include <optional>
#include <vector>

#include "model/geometry_types.h"
#include "ui/canvas/snap_guide.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"

namespace glimra {

// The views laid over the sheet inside the canvas, drawn in sheet points on a sheet shown at
// `zoomScale`: whatever must keep its size on screen is divided by the zoom (at least 0.1).

// The guides of a placement drag: a 1-point magenta line with a faint 3-point halo.
struct SnapGuideView {
  const std::vector<SnapGuide>& guides;
  Size sheetSize;
  double zoomScale = 1;

  void draw(QPainter& painter) const;
};

// The rubber band of the marquee: a dashed cyan border inside the rectangle over a faint fill.
struct MarqueeView {
  Rect rect;  // already normalised
  double zoomScale = 1;

  void draw(QPainter& painter) const;
};

// What a drag over the sheet shows: a dashed cyan border inside the sheet's edge and a faint
// fill, at `opacity` while it fades in or out.
struct SheetDragOverHighlight {
  Size sheetSize;
  double opacity = 1;

  void draw(QPainter& painter) const;
};

// Short magenta ticks at the four sheet corners, 8 points long and 1 point wide on screen.
struct CornerTicks {
  Size sheetSize;
  double zoomScale = 1;

  void draw(QPainter& painter) const;
};

// A small magenta cross on the sheet's origin; it scales with the sheet.
struct OriginCrosshair {
  void draw(QPainter& painter) const;
};

// The dashed magenta rectangle inset from the sheet's edges by the cutter's safety margin:
// 1.5 mm at the top, 1.6 mm at the bottom and 0.5 mm at the sides.
struct SheetCutSafetyMarginOverlay {
  Size sheetSize;
  double zoomScale = 1;

  // The margin's rectangle, in sheet points.
  Rect rect() const;
  void draw(QPainter& painter) const;
};

// The sheet's paper: white, then, while backgrounds are shown, the sheet's own colour or
// else its background image (covering the sheet, at 0.85 opacity), and a thin border just
// inside the edge.
struct SheetBackground {
  Size sheetSize;
  std::optional<Color> color;     // the sheet's background colour, when it has a valid one
  const QImage* image = nullptr;  // the background image, when it has loaded
  Appearance appearance = Appearance::light;

  void draw(QPainter& painter) const;
};

}  // namespace glimra
