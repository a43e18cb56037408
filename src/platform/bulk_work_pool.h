#pragma once

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

namespace glimra {

// Lowers the calling thread's scheduling weight to that of background work, once: a thread
// that writes or decodes hundreds of images then takes a core only when the window's own
// thread and Qt's shared threads, which that thread waits on while it draws, leave it one.
// The work still gets every idle core.
void lowerThreadToBackgroundWeight();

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

// Runs `fn` on every item of `items` on the bulk threads, at background weight, and returns
// once all are done.
template <class Sequence, class Fn>
void bulkMap(Sequence& items, Fn fn) {
  QtConcurrent::blockingMap(&bulkWorkPool(), items, [&fn](auto& item) {
    lowerThreadToBackgroundWeight();
    fn(item);
  });
}

}  // namespace glimra
