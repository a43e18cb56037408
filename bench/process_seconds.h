#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <ctime>

namespace glimra {

// The processor time the whole process has spent so far, in seconds.
inline double processSeconds() {
  timespec spent{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
  return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

// The processor time the process's threads named `name` (as the system keeps thread names: 15
// characters at most) have spent so far, in seconds, from the scheduler's count in
// nanoseconds. Threads that have ended no longer count.
inline double threadSeconds(const QString& name) {
  double seconds = 0;
  const QString tasks = QStringLiteral("/proc/self/task");
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + '/' + task + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly) || QString::fromUtf8(comm.readAll()).trimmed() != name)
      continue;
    QFile schedstat(tasks + '/' + task + QStringLiteral("/schedstat"));
    if (!schedstat.open(QIODevice::ReadOnly)) continue;
    seconds += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
  }
  return seconds;
}

}  // namespace glimra
