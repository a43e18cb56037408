#pragma once

#include <QCoreApplication>
#include <QTimer>

#include "support/event_wait.h"

namespace glimra::testing {

// Runs the application's event loop until something ends it, as the application's own main does;
// its exit code, or -1 when nothing did within the cap.
inline int runUntilEnded() {
  QTimer cap;
  cap.setSingleShot(true);
  QObject::connect(&cap, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  cap.start(kEventWaitCap);
  return QCoreApplication::exec();
}

}  // namespace glimra::testing
