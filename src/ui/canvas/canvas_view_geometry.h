#pragma once

#include <optional>

#include "model/geometry_types.h"

namespace glimra {

// Where the sheet lies on the canvas. The sheet's centre sits at the canvas's centre moved
// by the pan offset; a sheet point q is drawn at the sheet origin + q x zoom.
struct CanvasViewGeometry {
  Size canvasSize;  // canvas points
  Size sheetSize;   // sheet points
  double zoom = 1;  // canvas points per sheet point, already clamped
  Size pan;         // canvas points

  Point sheetCentre() const;
  Point sheetOrigin() const;
  // The sheet's rectangle in canvas points.
  Rect sheetRect() const;
  Point canvasPoint(Point sheet) const;
  Point sheetPoint(Point canvas) const;

  // The pan that keeps the sheet point under `anchor` (a canvas point) in place when the
  // zoom becomes `newZoom`.
  Size panZoomingAbout(double newZoom, Point anchor) const;

  friend bool operator==(const CanvasViewGeometry&, const CanvasViewGeometry&) = default;
};

// Whether a canvas of this size is big enough to fit the sheet into the first time.
bool canFitInitialSheet(Size canvasSize);

// Whether a resized canvas fits the sheet again: while the view is still the one the canvas
// itself fitted (`fittedZoom`, unpanned), that is while the user has not zoomed or panned.
// Before any fit, whether the canvas is big enough for the first one.
bool shouldFitSheetOnResize(Size canvasSize, std::optional<double> fittedZoom, double zoom,
                            Size pan);

// The zoom bar's slider width for a canvas width.
double zoomBarSliderWidth(double canvasWidth);
// The widest a tightened zoom bar may be on a canvas of this width: 12 points clear of each
// edge.
int zoomBarMaximumWidth(int canvasWidth);

}  // namespace glimra
