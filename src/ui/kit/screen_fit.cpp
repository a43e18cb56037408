#include "ui/kit/screen_fit.h"

#include <QApplication>
#include <QEvent>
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

// Fits a window once more when the window manager has framed it: until it is shown, its frame
// is only a guess, and a frame thicker than the guess would push its bottom off the screen.
class FitWhenFramed : public QObject {
 public:
  static constexpr const char* kName = "fitWhenFramed";

  FitWhenFramed(QWidget& window, const QSize& minimum, const QRect& available)
      : QObject(&window), window_(window), minimum_(minimum), available_(available) {
    setObjectName(QString::fromLatin1(kName));
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window manager frames a window before it maps it, so the frame is known by the time
    // the window first paints, if not before. A window still unframed then has no window
    // manager to frame it, and its first fit stands: it is watched no longer either way.
    const QEvent::Type type = event->type();
    const bool painted = type == QEvent::Paint;
    const bool placed = painted || type == QEvent::Move || type == QEvent::Resize;
    if (watched != &window_ || !placed) return false;
    const bool framed = !frameOf(window_).isNull();
    if (!framed && !painted) return false;
    window_.removeEventFilter(this);
    // Not while the window paints: once the event is done.
    QMetaObject::invokeMethod(
        this,
        [this, framed] {
          if (framed) keepInside(window_, minimum_, available_);
          deleteLater();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QWidget& window_;
  const QSize minimum_;
  const QRect available_;
};

// Shifts [start, start + length) into [low, high); where it is longer, it starts at `low`.
int shiftedInside(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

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

ScreenFit fittedInside(const QRect& wanted, const QSize& minimum, const QMargins& frame,
                       const QRect& available) {
  const QSize room = available.marginsRemoved(frame).size().expandedTo(QSize(0, 0));
  const QSize smallest = minimum.boundedTo(room);
  const QSize size = wanted.size().boundedTo(room).expandedTo(smallest);
  const QRect framed = QRect(wanted.topLeft(), size).marginsAdded(frame);
  const int left = shiftedInside(framed.left(), framed.width(), available.left(),
                                 available.left() + available.width());
  const int top = shiftedInside(framed.top(), framed.height(), available.top(),
                                available.top() + available.height());
  return {QRect(QPoint(left + frame.left(), top + frame.top()), size), smallest};
}

void keepInside(QWidget& window, const QSize& minimum, const QRect& available) {
  QRect wanted = window.geometry();
  // A window never placed yet is centred over the window it belongs to, or in the area.
  if (!window.testAttribute(Qt::WA_Moved)) {
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    wanted.moveCenter(owner && owner->isVisible() ? owner->geometry().center()
                                                  : available.center());
  }
  if (!window.isVisible()) {
    delete window.findChild<QObject*>(QString::fromLatin1(FitWhenFramed::kName),
                                      Qt::FindDirectChildrenOnly);
    new FitWhenFramed(window, minimum, available);
  }
  const ScreenFit fit = fittedInside(wanted, minimum, expectedFrame(window), available);
  // The minimum goes first: the window would refuse a size below the one it has.
  if (fit.minimum != window.minimumSize()) window.setMinimumSize(fit.minimum);
  if (fit.geometry != window.geometry()) window.setGeometry(fit.geometry);
}

void keepInsideScreen(QWidget& window, const QSize& minimum) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  keepInside(window, minimum, screen->availableGeometry());
}

}  // namespace glimra
