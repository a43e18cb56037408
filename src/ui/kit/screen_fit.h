#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace glimra {

// A top-level window's place inside a screen: its content's rectangle and the minimum size it
// keeps there.
struct ScreenFit {
  QRect geometry;
  QSize minimum;
};

// What the window manager adds around a top-level window: its own frame once shown, else that
// of another window the application shows, else a title bar of the style's height.
QMargins expectedFrame(const QWidget& window);

// Where a top-level window goes so that it lies inside the screen's available area, frame
// included: `wanted` is its content's place and size, `frame` what the window manager adds
// around it, `minimum` the smallest size its layout is made for. The size shrinks to the room
// there is inside the frame. Where that room is smaller than `minimum`, the minimum gives way
// to it: a window that cannot be seen whole is of no use at any size, while every pane of a
// window scrolls or gives way below its minimum. The window then moves the least it must.
ScreenFit fittedInside(const QRect& wanted, const QSize& minimum, const QMargins& frame,
                       const QRect& available);

// Moves and shrinks `window` into `available` (global coordinates) as `fittedInside` does and
// gives it the minimum size that fits there. A window never placed yet is centred over the
// window it belongs to, or in the area. Before a window is first shown its frame is not known
// yet; the frame of another window the application shows stands in for it, else the style's
// title bar, and the window is fitted once more when the window manager has framed it.
void keepInside(QWidget& window, const QSize& minimum, const QRect& available);

// `keepInside` the available area of the screen `window` is on (or will be shown on).
void keepInsideScreen(QWidget& window, const QSize& minimum);

}  // namespace glimra
