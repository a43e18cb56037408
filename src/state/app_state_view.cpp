/*
 * Works out the zoom and pan for the view commands of the state, and the sheet size and title they
 * and others read. Each zoom command derives a factor from canvasViewSize or the screen, keeps it
 * within 0.1 to 4, and hands it to a setter that also sets the pan. The canvas size must therefore
 * be current before a fit is asked for.
 */
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "state/app_state.h"

#include "state/document_texts.h"
#include "state/screen_resolution.h"

namespace glimra {

namespace {

constexpr double kMinimumZoom = 0.1;
constexpr double kMaximumZoom = 4;
constexpr double kSheetPointsPerInch = 96;
// Room the canvas keeps around the sheet for its rulers and bars, and around a fitted
// selection.
constexpr double kFitSheetHorizontalRoom = 96;
constexpr double kFitSheetVerticalRoom = 190;
constexpr double kFitSelectionRoom = 160;

double clampedZoom(double zoom) {
  return std::clamp(zoom, kMinimumZoom, kMaximumZoom);
}

// The screen the document is shown on: the focused window's, else the primary screen;
// none when the process has no window system.
const QScreen* documentScreen() {
  // A plain QCoreApplication has no screens to ask for, so the cast decides before any
  // QGuiApplication call.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  if (const QWindow* window = QGuiApplication::focusWindow(); window && window->screen()) {
    return window->screen();
  }
  return QGuiApplication::primaryScreen();
}

}  // namespace

double AppState::sheetWidthPx() const {
  return sheetSettings().sizePoints().width;
}

double AppState::sheetHeightPx() const {
  return sheetSettings().sizePoints().height;
}

void AppState::fitSheet() {
  const double availableWidth = canvasViewSize.width - kFitSheetHorizontalRoom;
  const double availableHeight = canvasViewSize.height - kFitSheetVerticalRoom;
  // The lower bound of 1 keeps a view smaller than the reserved room from giving a negative
  // factor, and an empty sheet from dividing by zero.
  const double sx = std::max(availableWidth, 1.0) / std::max(sheetWidthPx(), 1.0);
  const double sy = std::max(availableHeight, 1.0) / std::max(sheetHeightPx(), 1.0);
  // The smaller factor lets both sides fit. An 800 by 700 view leaves 704 by 510; a sheet of 816
  // by 1056 gives 0.86 and 0.48, so 0.48 is used.
  setZoomResettingPan(clampedZoom(std::min(sx, sy)));
}

void AppState::zoomToActualSize() {
  const QScreen* screen = documentScreen();
  // A screen with 144 points per inch gives 144 / 96 = 1.5. Without a screen the zoom is 1.
  const double zoom = screen ? clampedZoom(screenPointsPerInch(screen) / kSheetPointsPerInch) : 1;
  setZoomResettingPan(zoom);
}

void AppState::zoomToFitSelection() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  bool any = false;
  for (const auto& placement : placements()) {
    if (!selection().contains(placement.id)) continue;
    any = true;
    const double halfWidth = placement.size.width / 2;
    const double halfHeight = placement.size.height / 2;
    minX = std::min(minX, placement.position.x - halfWidth);
    maxX = std::max(maxX, placement.position.x + halfWidth);
    minY = std::min(minY, placement.position.y - halfHeight);
    maxY = std::max(maxY, placement.position.y + halfHeight);
  }
  // Without a selected placement the bounds are still infinite and must not reach the division
  // below.
  if (!any) {
    fitSheet();
    return;
  }
  const double zx = (canvasViewSize.width - kFitSelectionRoom) / std::max(maxX - minX, 1.0);
  const double zy = (canvasViewSize.height - kFitSelectionRoom) / std::max(maxY - minY, 1.0);
  const double zoom = clampedZoom(std::min(zx, zy));
  setZoomCentering(zoom, Point{(minX + maxX) / 2, (minY + maxY) / 2},
                   Point{sheetWidthPx() / 2, sheetHeightPx() / 2});
}

QString AppState::documentTitle() const {
  return documentTitleFor(documentURL_);
}

}  // namespace glimra
