#pragma once

#include <QThreadPool>

namespace glimra {

// The threads for bulk work on many files at once (a library's images decoded, their copies
// written): one a core, apart from Qt's shared pool. Qt scales and converts large images on
// the shared pool while the main thread waits, so work that held every thread of that pool
// for seconds held the window as long.
inline QThreadPool& bulkWorkPool() {
  static QThreadPool pool;
  return pool;
}

}  // namespace glimra
