/*
 * Converts between canvas points and sheet points through the sheet's centre, and holds the size
 * rules for refitting the sheet and for the zoom bar. The inverse conversion and the anchored zoom
 * divide by the zoom, so it must not be zero.
 */
#include "ui/canvas/canvas_view_geometry.h"

#include <algorithm>

namespace glimra {

Point CanvasViewGeometry::sheetCentre() const {
  return {canvasSize.width * 0.5 + pan.width, canvasSize.height * 0.5 + pan.height};
}

Point CanvasViewGeometry::sheetOrigin() const {
  return sheetCentre() - Point{sheetSize.width * zoom * 0.5, sheetSize.height * zoom * 0.5};
}

Rect CanvasViewGeometry::sheetRect() const {
  const Point origin = sheetOrigin();
  return {origin.x, origin.y, sheetSize.width * zoom, sheetSize.height * zoom};
}

Point CanvasViewGeometry::canvasPoint(Point sheet) const {
  return sheetOrigin() + sheet * zoom;
}

Point CanvasViewGeometry::sheetPoint(Point canvas) const {
  return (canvas - sheetOrigin()) / zoom;
}

Size CanvasViewGeometry::panZoomingAbout(double newZoom, Point anchor) const {
  // The anchor's offset from the sheet's centre scales with the zoom; the centre moves so
  // that the anchor's sheet point stays where it is.
  const Point canvasCentre{canvasSize.width * 0.5, canvasSize.height * 0.5};
  const Point fromCentre = anchor - sheetCentre();
  // On a 400 x 300 canvas, unpanned at zoom 1, doubling the zoom about (300, 150) moves the centre
  // from x = 200 to 100, a pan of (-100, 0).
  const Point newCentre = anchor - fromCentre * (newZoom / zoom);
  return {newCentre.x - canvasCentre.x, newCentre.y - canvasCentre.y};
}

bool canFitInitialSheet(Size canvasSize) {
  return canvasSize.width > 96 && canvasSize.height > 190;
}

bool shouldFitSheetOnResize(Size canvasSize, std::optional<double> fittedZoom, double zoom,
                            Size pan) {
  if (!canFitInitialSheet(canvasSize)) return false;
  // The exact comparison works because the caller remembers the zoom it read back after fitting;
  // any other zoom or pan ends the refitting.
  return !fittedZoom || (zoom == *fittedZoom && pan == Size{0, 0});
}

int zoomBarMaximumWidth(int canvasWidth) {
  return std::max(0, canvasWidth - 24);
}

double zoomBarSliderWidth(double canvasWidth) {
  if (canvasWidth < 460) return 104;
  if (canvasWidth < 560) return 120;
  return 160;
}

}  // namespace glimra
