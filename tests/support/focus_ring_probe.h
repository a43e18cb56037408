#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>

namespace glimra::testing {

// The widgets under `root` (shown) that take the keyboard focus but look the same with it as
// without: focus a user cannot see. Each is given the focus from the keyboard (Qt takes a
// focus set by the program for a click's unless it names a shortcut or comes with a Tab key).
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
    // A field inside a spin box or combo box gives its focus ring to the box around it.
    QWidget* shown = widget;
    while (shown->parentWidget() != nullptr && shown->parentWidget()->focusProxy() == shown) {
      shown = shown->parentWidget();
    }
    widget->clearFocus();
    QApplication::processEvents();
    const QImage without = shown->grab().toImage();
    widget->setFocus(Qt::ShortcutFocusReason);
    QApplication::processEvents();
    if (!widget->hasFocus()) continue;
    const QImage with = shown->grab().toImage();
    widget->clearFocus();
    if (with != without) continue;
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += QLatin1Char(' ') + widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      name += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    }
    unseen.append(name);
  }
  return unseen;
}

}  // namespace glimra::testing
