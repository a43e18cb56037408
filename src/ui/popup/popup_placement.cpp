/*
 * Centres the popup with its frame on the target, then has fittedInside correct the position
 * against the available area.
 */
#include "ui/popup/popup_placement.h"

#include "ui/kit/screen_fit.h"

namespace glimra {

QPoint popupContentTopLeft(const QSize& size, const QMargins& frame,
                           const std::optional<QRect>& over, const QRect& available) {
  // With a 30-pixel title bar, 560x300 content is centred as 560x330.
  QRect framed = QRect(QPoint(), size).marginsAdded(frame);
  framed.moveCenter(over ? over->center() : available.center());
  return fittedInside(framed.marginsRemoved(frame), size, frame, available).geometry.topLeft();
}

}  // namespace glimra
