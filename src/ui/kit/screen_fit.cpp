#include "ui/kit/screen_fit.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace glimra {

namespace {

QMargins frameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// The frame the window manager gives the window: its own once shown, else that of another
// window already shown, else a title bar of the style's height.
QMargins expectedFrame(const QWidget& window) {
  if (window.isVisible()) return frameOf(window);
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other != &window && other->isVisible() && other->isWindow()) {
      const QMargins frame = frameOf(*other);
      if (!frame.isNull()) return frame;
    }
  }
  return {0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0};
}

// Shifts [start, start + length) into [low, high); where it is longer, it starts at `low`.
int shiftedInside(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

QRect fittedInside(const QRect& wanted, const QSize& minimum, const QMargins& frame,
                   const QRect& available) {
  const QSize room = available.marginsRemoved(frame).size();
  const QSize size = wanted.size().boundedTo(room).expandedTo(minimum);
  const QRect framed = QRect(wanted.topLeft(), size).marginsAdded(frame);
  const int left = shiftedInside(framed.left(), framed.width(), available.left(),
                                 available.left() + available.width());
  const int top = shiftedInside(framed.top(), framed.height(), available.top(),
                                available.top() + available.height());
  return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}

void keepInsideScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  QRect wanted = window.geometry();
  // A window never placed yet is centred over the window it belongs to, or on the screen.
  if (!window.testAttribute(Qt::WA_Moved)) {
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    wanted.moveCenter(owner && owner->isVisible() ? owner->geometry().center()
                                                  : available.center());
  }
  const QRect fitted = fittedInside(wanted, window.minimumSize(), expectedFrame(window), available);
  if (fitted != window.geometry()) window.setGeometry(fitted);
}

}  // namespace glimra
