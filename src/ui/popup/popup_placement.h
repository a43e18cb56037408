#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace glimra {

// Where a popup's content of `size` goes, inside the frame `frame` the window manager adds:
// the framed popup centred over the frame of the window it opened over (over `available`
// when there is none), then moved the least it must to lie inside `available`. A popup larger
// than the room there keeps its top left corner, and so its title bar, inside.
QPoint popupContentTopLeft(const QSize& size, const QMargins& frame,
                           const std::optional<QRect>& over, const QRect& available);

}  // namespace glimra
