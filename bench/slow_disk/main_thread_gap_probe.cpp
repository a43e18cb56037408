// Does one piece of file work in a window-less application and prints the longest time its main
// thread went without turning its event loop meanwhile, in milliseconds. Run under the slow disk
// (slow_fsync.cpp) to see what a slow sync costs the window.
//
//   glimra_main_thread_gap_probe import <folder of photos>   the photos imported into the library
//   glimra_main_thread_gap_probe settings <count>             a setting changed `count` times
//
// The data and settings go where the environment's XDG folders say. Every 10 ms the main thread
// hands a small job to Qt's shared pool and waits for it, as Qt's raster painting does while it
// draws a large image: work that fills that pool holds the window too.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "../event_loop_gap.h"
#include "library/library_manager.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace {

// Every 10 ms, a small job handed to Qt's shared pool and waited for, as Qt's painting does: on a
// semaphore, so that the job waits for a thread of the pool rather than being run by the waiter.
class PaintingOnTheSharedPool {
 public:
  PaintingOnTheSharedPool() {
    QObject::connect(&timer_, &QTimer::timeout, [] {
      QSemaphore done;
      QThreadPool::globalInstance()->start([&done] { done.release(); });
      done.acquire();
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

void runEventsUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void runEventsFor(int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  runEventsUntil([&] { return waited.elapsed() >= milliseconds; });
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s import <folder> | settings <count>\n", argv[0]);
    return 2;
  }
  const QString scenario = QString::fromLocal8Bit(argv[1]);
  glimra::UserDefaults defaults(glimra::applicationConfigDirectory() + "/defaults.json");
  glimra::KnownPrinterStore knownPrinters(defaults);
  glimra::AppState state(glimra::AppState::Services{nullptr, &defaults, &knownPrinters, nullptr});
  runEventsFor(100);  // the settings written at start are out of the way

  const PaintingOnTheSharedPool painting;
  glimra::EventLoopGapProbe gaps;
  if (scenario == "import") {
    glimra::LibraryManager manager;
    manager.setState(&state);
    bool done = false;
    [](glimra::LibraryManager& library, glimra::AppState& into, QString folder,
       bool& flag) -> QCoro::Task<void> {
      co_await library.importFolder(std::move(folder), into);
      flag = true;
    }(manager, state, QString::fromLocal8Bit(argv[2]), done);
    runEventsUntil([&] { return done; });
  } else if (scenario == "settings") {
    const int count = std::max(1, QString::fromLocal8Bit(argv[2]).toInt());
    for (int i = 0; i < count; ++i) {
      defaults.setNumber("probe", i);
      runEventsFor(20);
    }
  } else {
    std::fprintf(stderr, "unknown scenario %s\n", argv[1]);
    return 2;
  }
  runEventsFor(100);
  std::printf("longest_gap_ms %.1f\n", gaps.longestGapMilliseconds());
  return 0;
}
