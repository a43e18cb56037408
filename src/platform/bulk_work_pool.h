#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include "platform/app_pools.h"

namespace glimra {

// Lowers the calling thread's scheduling weight to that of background work, once: a thread
// that writes or decodes hundreds of images then takes a core only when the window's own
// thread and Qt's shared threads, which that thread waits on while it draws, leave it one.
// The work still gets every idle core.
void lowerThreadToBackgroundWeight();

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
