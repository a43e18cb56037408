#pragma once

#include <QObject>

#include "model/geometry_types.h"

namespace glimra {

class AppState;

// How the canvas shows the sheet: zoom, pan and the pan tool. The application state owns it;
// the fit commands read the sheet and the selection from there.
//
// Every observable field announces every assignment with its own signal, also when the value
// did not change. Nothing here marks the document modified.
class CanvasView : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMinimumZoom = 0.1;
  static constexpr double kMaximumZoom = 4;
  // The zoom kept within 0.1...4.0; a zoom that is not a number becomes the least.
  static double clampedZoom(double zoom);

  explicit CanvasView(const AppState& state);

  // --- Observable fields -------------------------------------------------------------------
  bool isCanvasPanMode() const { return isCanvasPanMode_; }
  void setIsCanvasPanMode(bool value);
  bool isCanvasPanSpaceHeld() const { return isCanvasPanSpaceHeld_; }
  void setIsCanvasPanSpaceHeld(bool value);
  double zoom() const { return zoom_; }
  void setZoom(double value);
  // In screen points.
  const Size& canvasPanOffset() const { return canvasPanOffset_; }
  void setCanvasPanOffset(Size value);

  // --- Plain fields, kept current by the canvas ----------------------------------------------
  bool didFitInitialSheet = false;
  Size canvasViewSize{800, 700};

  // --- Commands ------------------------------------------------------------------------------
  // The zoom commands set their final values at once; a view that wants to animate does so
  // when it sees them change.
  void fitSheet();
  void zoomToActualSize();
  // Fits the selected placements' unrotated boxes, centred; the sheet when none.
  void zoomToFitSelection();
  // The animated steps of the zoom commands.
  void setZoomResettingPan(double zoom);
  void setZoomCentering(double zoom, Point focus, Point sheetCenter);

 signals:
  void isCanvasPanModeChanged();
  void isCanvasPanSpaceHeldChanged();
  void zoomChanged();
  void canvasPanOffsetChanged();

 private:
  const AppState& state_;

  bool isCanvasPanMode_ = false;
  bool isCanvasPanSpaceHeld_ = false;
  double zoom_ = 1;
  Size canvasPanOffset_{};
};

}  // namespace glimra
