/*
 * Turns wheel and touchpad events into a new zoom and pan for the canvas. WheelReading::of copies
 * what matters out of the Qt event, input() converts it to canvas points, and scrolledView applies
 * those to the current view without changing it. The precise flag travels along because notched
 * wheels have their sideways axis reversed.
 */
#include "ui/canvas/scroll_input.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "state/canvas_view.h"

namespace glimra {
namespace {

constexpr double kAngleUnitsPerNotch = 120;
constexpr double kZoomPerPoint = 0.01;

}  // namespace

ScrollInput WheelReading::input() const {
  QPoint angle = angleDelta;
  QPoint pixels = pixelDelta;
  if (altSwapsAxes) {
    angle = angle.transposed();
    pixels = pixels.transposed();
  }
  const bool precise = fromTouchpad || hasScrollPhase;
  // A precise device that sends no pixel distances falls through to its angles but is still
  // reported as precise.
  if (precise && !pixels.isNull()) return {double(pixels.x()), double(pixels.y()), true};
  // A full notch of 120 units gives 20 points, and a finer wheel's step of 30 gives 5.
  const double perUnit = kPointsPerWheelNotch / kAngleUnitsPerNotch;
  return {angle.x() * perUnit, angle.y() * perUnit, precise};
}

WheelReading WheelReading::of(const QWheelEvent& event) {
  const QInputDevice* device = event.device();
  const bool touchpad = device && device->type() == QInputDevice::DeviceType::TouchPad;
  const bool altSwaps = (event.modifiers() & Qt::AltModifier) &&
                        QGuiApplication::platformName() == QLatin1String("xcb");
  return {event.angleDelta(), event.pixelDelta(), touchpad, event.phase() != Qt::NoScrollPhase,
          altSwaps};
}

bool scrollZooms(Qt::KeyboardModifiers modifiers) {
  return modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier);
}

CanvasViewChange scrolledView(const CanvasViewGeometry& view, ScrollInput input, bool zooms,
                              bool shiftHeld, Point cursor) {
  const double factor = input.precise ? 1.0 : -1.0;
  if (zooms) {
    // The axis with the larger movement drives the zoom; a tie goes to the vertical one.
    const double v = std::abs(input.dy) >= std::abs(input.dx) ? input.dy : input.dx * factor;
    // The exponential makes equal scrolls multiply the zoom equally: a notch of 20 points gives
    // exp(0.2), about 1.22 times, and the opposite notch undoes it, short of the clamp. The pan is
    // then computed from the clamped zoom, so both agree at the limits.
    const double zoom = CanvasView::clampedZoom(std::exp(v * kZoomPerPoint) * view.zoom);
    return {zoom, view.panZoomingAbout(zoom, cursor)};
  }
  Size pan = view.pan;
  if (shiftHeld && !input.precise) {
    // With Shift the movement may arrive on either axis: a sideways value wins, otherwise the
    // vertical one is used, unreversed.
    pan.width += input.dx != 0 ? input.dx * factor : input.dy;
    return {view.zoom, pan};
  }
  pan.width += input.dx * factor;
  pan.height += input.dy;
  return {view.zoom, pan};
}

}  // namespace glimra
