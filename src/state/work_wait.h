#pragma once

#include <QFuture>

namespace glimra {

// Runs the event loop until `work` has ended, for a write someone waits for (a save the user
// asked for, the save of a quit): the window paints and timers, signals and files handed over
// go on meanwhile, with the busy cursor once it takes a while. Main thread.
void waitWhileWorking(QFuture<void> work);

}  // namespace glimra
