/*
 * Keeps the zoom, pan and pan-tool state of the canvas and computes the zoom commands. The setters
 * pass their value through publishField with the matching signal, and the commands end in
 * setZoomResettingPan or setZoomCentering, which assign zoom first and pan second. Sheet size,
 * placements and selection are read from the state at each call, while canvasViewSize must have
 * been updated by the canvas beforehand.
 */
#include "state/canvas_view.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/sheet_units.h"
#include "state/app_state.h"
#include "state/publish_field.h"
#include "state/screen_resolution.h"

namespace glimra {

namespace {

// Room the canvas keeps around the sheet for its rulers and bars, and around a fitted
// selection.
constexpr double kFitSheetHorizontalRoom = 96;
constexpr double kFitSheetVerticalRoom = 190;
constexpr double kFitSelectionRoom = 160;

// The screen the document is shown on: the focused window's, else the primary screen;
// none when the process has no window system.
const QScreen* documentScreen() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  if (const QWindow* window = QGuiApplication::focusWindow(); window && window->screen()) {
    return window->screen();
  }
  return QGuiApplication::primaryScreen();
}

}  // namespace

double CanvasView::clampedZoom(double zoom) {
  // Comparisons with NaN are false, so std::clamp would hand it back unchanged.
  if (std::isnan(zoom)) return kMinimumZoom;
  return std::clamp(zoom, kMinimumZoom, kMaximumZoom);
}

// Keeps a reference, so the state must outlive this view.
CanvasView::CanvasView(const AppState& state) : state_(state) {}

void CanvasView::setIsCanvasPanMode(bool value) {
  publishField(this, isCanvasPanMode_, value, &CanvasView::isCanvasPanModeChanged);
}

void CanvasView::setIsCanvasPanSpaceHeld(bool value) {
  publishField(this, isCanvasPanSpaceHeld_, value, &CanvasView::isCanvasPanSpaceHeldChanged);
}

// Stores the value without clamping it; the fit and actual-size commands clamp before they get
// here.
void CanvasView::setZoom(double value) {
  publishField(this, zoom_, value, &CanvasView::zoomChanged);
}

void CanvasView::setCanvasPanOffset(Size value) {
  publishField(this, canvasPanOffset_, value, &CanvasView::canvasPanOffsetChanged);
}

void CanvasView::setZoomResettingPan(double zoom) {
  setZoom(zoom);
  setCanvasPanOffset(Size{0, 0});
}

void CanvasView::setZoomCentering(double zoom, Point focus, Point sheetCenter) {
  setZoom(zoom);
  // The offset is the distance from focus to sheet centre, scaled to the new zoom. With zoom 2,
  // centre (400, 300) and focus (250, 350) it is (300, -100); a focus on the centre gives no
  // offset.
  setCanvasPanOffset(Size{zoom * (sheetCenter.x - focus.x), zoom * (sheetCenter.y - focus.y)});
}

void CanvasView::fitSheet() {
  const double availableWidth = canvasViewSize.width - kFitSheetHorizontalRoom;
  const double availableHeight = canvasViewSize.height - kFitSheetVerticalRoom;
  const double sx = std::max(availableWidth, 1.0) / std::max(state_.sheetWidthPx(), 1.0);
  const double sy = std::max(availableHeight, 1.0) / std::max(state_.sheetHeightPx(), 1.0);
  // A view too small for the reserved room counts as 1 point wide or high, and the clamp then
  // lifts a tiny factor to the minimum zoom.
  setZoomResettingPan(clampedZoom(std::min(sx, sy)));
}

void CanvasView::zoomToActualSize() {
  const QScreen* screen = documentScreen();
  const double zoom = screen ? clampedZoom(screenPointsPerInch(screen) / kSheetPointsPerInch) : 1;
  setZoomResettingPan(zoom);
}

void CanvasView::zoomToFitSelection() {
  // Inverted infinite bounds let the first selected placement set all four edges.
  constexpr double inf = std::numeric_limits<double>::infinity();
  double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  bool any = false;
  for (const auto& placement : state_.placements()) {
    if (!state_.selection().contains(placement.id)) continue;
    any = true;
    const double halfWidth = placement.size.width / 2;
    const double halfHeight = placement.size.height / 2;
    minX = std::min(minX, placement.position.x - halfWidth);
    maxX = std::max(maxX, placement.position.x + halfWidth);
    minY = std::min(minY, placement.position.y - halfHeight);
    maxY = std::max(maxY, placement.position.y + halfHeight);
  }
  if (!any) {
    fitSheet();
    return;
  }
  // A selection 200 wide and 100 high in an 800 by 700 view gives 640 / 200 = 3.2 and 540 / 100 =
  // 5.4, so 3.2 is used. A view under 160 gives a negative factor, which the clamp turns into the
  // minimum zoom.
  const double zx = (canvasViewSize.width - kFitSelectionRoom) / std::max(maxX - minX, 1.0);
  const double zy = (canvasViewSize.height - kFitSelectionRoom) / std::max(maxY - minY, 1.0);
  const double zoom = clampedZoom(std::min(zx, zy));
  setZoomCentering(zoom, Point{(minX + maxX) / 2, (minY + maxY) / 2},
                   Point{state_.sheetWidthPx() / 2, state_.sheetHeightPx() / 2});
}

}  // namespace glimra
