#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace glimra {

// Where a top-level window goes so that it lies inside the screen's available area, frame
// included: `wanted` is its content's place and size, `frame` what the window manager adds
// around it. The size shrinks to the room there is but never below `minimum`; the window
// then moves the least it must. A window larger than the area keeps its top left corner,
// where its title bar and menus are, on the screen.
QRect fittedInside(const QRect& wanted, const QSize& minimum, const QMargins& frame,
                   const QRect& available);

// Moves and shrinks `window` into the available area of the screen it is on (or of the
// screen that will show it). Before a window is first shown its frame is not known yet; the
// frame of another window the application shows stands in for it, else the style's title bar.
void keepInsideScreen(QWidget& window);

}  // namespace glimra
