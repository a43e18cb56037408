/*
 * Passes the canvas's view fields and zoom commands on to the state and keeps no copies, so a read
 * gives the state's present value. Writes go the same way, and changes come back through the
 * callbacks that watch() connects.
 */
#include "ui/canvas/canvas_view_access.h"

#include "state/app_state.h"

namespace glimra {

double CanvasViewAccess::zoom() const {
  return state_.zoom();
}

void CanvasViewAccess::setZoom(double zoom) {
  state_.setZoom(zoom);
}

Size CanvasViewAccess::pan() const {
  return state_.canvasPanOffset();
}

void CanvasViewAccess::setPan(Size pan) {
  state_.setCanvasPanOffset(pan);
}

bool CanvasViewAccess::isPanMode() const {
  return state_.isCanvasPanMode();
}

void CanvasViewAccess::setPanMode(bool on) {
  state_.setIsCanvasPanMode(on);
}

bool CanvasViewAccess::isSpaceHeld() const {
  return state_.isCanvasPanSpaceHeld();
}

void CanvasViewAccess::setSpaceHeld(bool held) {
  state_.setIsCanvasPanSpaceHeld(held);
}

// A plain field assignment: watch() connects nothing to it, so neither callback answers to a new
// size.
void CanvasViewAccess::setViewSize(Size size) {
  state_.canvasViewSize = size;
}

bool CanvasViewAccess::didFitInitialSheet() const {
  return state_.didFitInitialSheet;
}

void CanvasViewAccess::markInitialSheetFitted() {
  state_.didFitInitialSheet = true;
}

void CanvasViewAccess::fitSheet() {
  state_.fitSheet();
}

void CanvasViewAccess::zoomToActualSize() {
  state_.zoomToActualSize();
}

void CanvasViewAccess::zoomToFitSelection() {
  state_.zoomToFitSelection();
}

// Qt drops the connections when `context` is destroyed, so whatever the callbacks capture has to
// live at least that long. Zoom and pan share `onView`, which therefore runs once for each signal.
void CanvasViewAccess::watch(QObject* context, const std::function<void()>& onView,
                             const std::function<void()>& onPanArming) const {
  QObject::connect(&state_, &AppState::zoomChanged, context, onView);
  QObject::connect(&state_, &AppState::canvasPanOffsetChanged, context, onView);
  QObject::connect(&state_, &AppState::isCanvasPanModeChanged, context, onPanArming);
  QObject::connect(&state_, &AppState::isCanvasPanSpaceHeldChanged, context, onPanArming);
}

}  // namespace glimra
