#pragma once

#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace glimra {

// The threads for bulk work on many files at once (a library's images decoded, their copies
// written): one for every two cores, apart from Qt's shared pool. Qt scales and converts large
// images on the shared pool while the main thread waits, so work that held every thread of
// that pool for seconds held the window as long; and work on every core left the shared
// pool's threads, and the main thread's own allocations, waiting their turn behind it.
inline QThreadPool& bulkWorkPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool sized = [] {
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    return true;
  }();
  return pool;
}

}  // namespace glimra
