#pragma once

#include <QApplication>
#include <QMouseEvent>

#include "model/geometry_types.h"
#include "ui/canvas/canvas_widget.h"

namespace glimra {

// A left-button press, move or release at a sheet point of the canvas, as the pointer gives it.
inline void sendCanvasMouse(CanvasWidget& canvas, QEvent::Type type, Point sheetPoint) {
  const Point p = canvas.displayedView().canvasPoint(sheetPoint);
  const QPointF at(p.x, p.y);
  QMouseEvent event(
      type, at, canvas.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&canvas, &event);
}

}  // namespace glimra
