#include "platform/app_pools.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace glimra {
namespace {

// The fewest threads the reads of the user's files may reach, which is four for every core where
// there are more: a source (a drop, a folder) reads at most four photos at once, so the threads
// run out only once eight sources or more are held, every read of each, by shares that stopped
// answering.
constexpr int kLeastUserFileReads = 32;

// Whether the process waits for a pool's work as it ends.
enum class AtTheEnd { waited, leftBehind };

struct MadePool {
  QThreadPool* pool;
  AtTheEnd atTheEnd;
};

// The pools made so far, each at its first use, whichever thread that was on.
struct MadePools {
  std::mutex mutex;
  std::vector<MadePool> pools;
};

MadePools& madePools() {
  static MadePools made;
  return made;
}

// Called as the application object goes: the work still running on the pools ends before the
// process's static objects do. A job outliving main would use libraries already torn down (the
// subject network read ahead of a Remove Background found OpenCV's layer registry freed).
// Work that only reads, or that nobody wants any more, is not waited for: see
// endLeavingUnwaitedWork.
void waitForMadePools() {
  std::vector<MadePool> pools;
  {
    const std::lock_guard lock(madePools().mutex);
    pools = madePools().pools;
  }
  for (const MadePool& made : pools) {
    if (made.atTheEnd == AtTheEnd::waited) made.pool->waitForDone();
  }
}

bool madeAs(QThreadPool& pool, const char* name, int threads,
            AtTheEnd atTheEnd = AtTheEnd::waited) {
  pool.setObjectName(QString::fromLatin1(name));
  pool.setMaxThreadCount(std::max(1, threads));
  const std::lock_guard lock(madePools().mutex);
  if (madePools().pools.empty()) qAddPostRoutine(waitForMadePools);
  madePools().pools.push_back({&pool, atTheEnd});
  return true;
}

}  // namespace

int endLeavingUnwaitedWork(int code) {
  bool stillRunning = false;
  {
    const std::lock_guard lock(madePools().mutex);
    for (const MadePool& made : madePools().pools) {
      if (made.atTheEnd == AtTheEnd::leftBehind && made.pool->activeThreadCount() > 0)
        stillRunning = true;
    }
  }
  if (!stillRunning) return code;
  std::fflush(nullptr);
  std::_Exit(code);
}

QThreadPool& bulkWorkPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Bulk file work", QThread::idealThreadCount() / 2);
  return pool;
}

QThreadPool& importPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Import", QThread::idealThreadCount(), AtTheEnd::leftBehind);
  return pool;
}

QThreadPool& backgroundPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Background work", 1, AtTheEnd::leftBehind);
  return pool;
}

QThreadPool& subjectPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made = madeAs(pool, "Remove Background", 1);
  return pool;
}

QThreadPool& userFileReadPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Reads of the user's files",
             std::max(kLeastUserFileReads, 4 * QThread::idealThreadCount()), AtTheEnd::leftBehind);
  return pool;
}

QThreadPool& documentAssetPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Opened documents' images", 1, AtTheEnd::leftBehind);
  return pool;
}

QThreadPool& packageReadPool() {
  static QThreadPool pool;
  // Most of these threads only ever wait on a stalled read; one is made only when a read
  // begins with every other thread busy, and ends after a while without work.
  constexpr int kThreads = 64;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Package reads", kThreads, AtTheEnd::leftBehind);
  return pool;
}

QThreadPool& waitedWorkPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Waited work", std::max(2, QThread::idealThreadCount() / 2));
  return pool;
}

QThreadPool& cutResolutionPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made = madeAs(
      pool, "Cut resolutions", std::max(2, QThread::idealThreadCount() / 2), AtTheEnd::leftBehind);
  return pool;
}

QThreadPool& cutPicturePool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made = madeAs(pool, "Cut pictures", 2, AtTheEnd::leftBehind);
  return pool;
}

}  // namespace glimra
