#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace glimra::testing {

// The widgets under `root` (shown) that take the keyboard focus but look the same with it as
// without: focus a user cannot see. Each is given the focus from the keyboard (Qt takes a
// focus set by the program for a click's unless it names a shortcut or comes with a Tab key).
// What a widget is called in a failure message: its class, object name and button text.
inline QString focusStopName(const QWidget& widget) {
  QString name = QString::fromLatin1(widget.metaObject()->className());
  if (!widget.objectName().isEmpty()) name += QLatin1Char(' ') + widget.objectName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    name += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
  }
  return name;
}

// The widget that draws the focus of `widget`: a field inside a spin box or combo box gives
// its focus ring to the box around it.
inline QWidget& focusShownBy(QWidget& widget) {
  QWidget* shown = &widget;
  while (shown->parentWidget() != nullptr && shown->parentWidget()->focusProxy() == shown) {
    shown = shown->parentWidget();
  }
  return *shown;
}

// The part of `widget` in sight, in its own coordinates: what lies inside every widget around
// it, as the viewport of a scrolled pane cuts off what has scrolled away.
inline QRect partInSight(const QWidget& widget) {
  const QWidget* window = widget.window();
  const QPoint origin = widget.mapTo(window, QPoint());
  QRect sight(origin, widget.size());
  for (const QWidget* around = widget.parentWidget(); around != nullptr && !widget.isWindow();
       around = around->parentWidget()) {
    sight &= QRect(around->mapTo(window, QPoint()), around->size());
    if (around == window) break;
  }
  return sight.translated(-origin);
}

// Where two pictures of a widget differ clearly (a channel by more than a tenth), and in how
// many pixels: a ring drawn with the focus, not a shade that dithering leaves.
struct Difference {
  QRect box;
  int pixels = 0;
};
inline Difference differenceOf(const QImage& a, const QImage& b) {
  Difference difference;
  if (a.size() != b.size()) return {a.rect(), a.width() * a.height()};
  const QImage first = a.convertToFormat(QImage::Format_ARGB32);
  const QImage second = b.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < first.height(); ++y) {
    const auto* one = reinterpret_cast<const QRgb*>(first.constScanLine(y));
    const auto* two = reinterpret_cast<const QRgb*>(second.constScanLine(y));
    for (int x = 0; x < first.width(); ++x) {
      const int most = std::max(
          {std::abs(qRed(one[x]) - qRed(two[x])), std::abs(qGreen(one[x]) - qGreen(two[x])),
           std::abs(qBlue(one[x]) - qBlue(two[x])), std::abs(qAlpha(one[x]) - qAlpha(two[x]))});
      if (most <= 25) continue;
      ++difference.pixels;
      difference.box |= QRect(x, y, 1, 1);
    }
  }
  return difference;
}

// A walk of the window's Tab chain: every stop it made, and each stop a user could not see
// holding the keys, named with the reason.
struct TabWalk {
  QList<QPointer<QWidget>> stops;
  QStringList unseen;
  // Whether the walk came back to where it began.
  bool closed = false;
};

// Tab walks forwards, Shift+Tab backwards.
enum class TabDirection { forward, backward };

// Walks the Tab chain from `start`, which has the focus, as a user pressing Tab (or Shift+Tab)
// does. A stop is seen when it looks clearly different while it holds the focus than after Tab
// has left it (its ring), and when that ring lies wholly in sight while it holds the focus (a
// pane scrolls the control it hands the keys to into view). The walk ends where it began, or
// after `limit` stops.
inline TabWalk walkTabStops(QWidget& start, int limit = 100,
                            TabDirection direction = TabDirection::forward) {
  TabWalk walk;
  QPointer<QWidget> stop = &start;
  QImage stopWith;
  QRect stopSight;
  for (int i = 0; i < limit && stop != nullptr; ++i) {
    // As the keyboard sends them: Shift+Tab comes as Backtab with Shift held.
    if (direction == TabDirection::forward) {
      QTest::keyClick(stop, Qt::Key_Tab);
    } else {
      QTest::keyClick(stop, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QApplication::processEvents();
    QWidget* next = QApplication::focusWidget();
    if (stop != &start) {
      const QImage without = focusShownBy(*stop).grab().toImage();
      const Difference ring = differenceOf(stopWith, without);
      if (ring.pixels < 12) {
        walk.unseen.append(focusStopName(*stop) + QStringLiteral(" (no ring)"));
      } else if (!stopSight.contains(ring.box.adjusted(1, 1, -1, -1))) {
        walk.unseen.append(focusStopName(*stop) + QStringLiteral(" (ring out of sight)"));
      }
    }
    if (next == &start) {
      walk.closed = true;
      // Back where it began, now from the keyboard: the start shows its ring too.
      const QImage with = focusShownBy(start).grab().toImage();
      const QRect sight = partInSight(focusShownBy(start));
      start.clearFocus();
      QApplication::processEvents();
      const Difference ring = differenceOf(with, focusShownBy(start).grab().toImage());
      if (ring.pixels < 12 || !sight.contains(ring.box.adjusted(1, 1, -1, -1))) {
        walk.unseen.append(focusStopName(start) + QStringLiteral(" (the start, no ring)"));
      }
      break;
    }
    if (next == nullptr || next == stop) break;
    stop = next;
    walk.stops.append(stop);
    QWidget& shown = focusShownBy(*next);
    stopWith = shown.grab().toImage();
    stopSight = partInSight(shown);
  }
  return walk;
}

inline QStringList tabStopsWithoutFocusRing(QWidget& start, int limit = 100) {
  return walkTabStops(start, limit).unseen;
}

inline QStringList widgetsWithoutFocusRing(QWidget& root) {
  QWidget* window = root.window();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  QStringList unseen;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled() || widget->focusProxy() != nullptr ||
        !(widget->focusPolicy() & Qt::TabFocus)) {
      continue;
    }
    QWidget* shown = &focusShownBy(*widget);
    widget->clearFocus();
    QApplication::processEvents();
    const QImage without = shown->grab().toImage();
    widget->setFocus(Qt::ShortcutFocusReason);
    QApplication::processEvents();
    if (!widget->hasFocus()) continue;
    const QImage with = shown->grab().toImage();
    widget->clearFocus();
    if (with != without) continue;
    unseen.append(focusStopName(*widget));
  }
  return unseen;
}

}  // namespace glimra::testing
