#include "state/delayed_busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace glimra {

DelayedBusyCursor::DelayedBusyCursor() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // A program without a GUI has no cursor to change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    shown_ = true;
  });
  timer_.start(kDelayMilliseconds);
}

DelayedBusyCursor::~DelayedBusyCursor() {
  if (shown_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace glimra
