#include "state/work_wait.h"

#include <QEventLoop>
#include <QFutureWatcher>

#include "state/delayed_busy_cursor.h"

namespace glimra {

void waitWhileWorking(QFuture<void> work) {
  if (work.isFinished()) return;
  const DelayedBusyCursor busy;
  QEventLoop loop;
  QFutureWatcher<void> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(work);
  if (!work.isFinished()) loop.exec();
  // The loop also ends when the application is told to end.
  work.waitForFinished();
}

}  // namespace glimra
