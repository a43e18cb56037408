#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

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

// Walks the window's Tab chain from `start`, which has the focus, as a user pressing Tab does,
// and names each stop that looks the same while it holds the focus as after Tab has left it.
// The walk ends where it began, or after `limit` stops.
inline QStringList tabStopsWithoutFocusRing(QWidget& start, int limit = 100) {
  QStringList unseen;
  QPointer<QWidget> stop = &start;
  QImage stopWith;
  for (int i = 0; i < limit && stop != nullptr; ++i) {
    QTest::keyClick(stop, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    if (stop != &start && focusShownBy(*stop).grab().toImage() == stopWith) {
      unseen.append(focusStopName(*stop));
    }
    if (next == nullptr || next == &start || next == stop) break;
    stop = next;
    stopWith = focusShownBy(*next).grab().toImage();
  }
  return unseen;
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
