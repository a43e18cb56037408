#include "platform/app_pools.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <vector>

namespace glimra {
namespace {

// The pools made so far, each at its first use, whichever thread that was on.
struct MadePools {
  std::mutex mutex;
  std::vector<QThreadPool*> pools;
};

MadePools& madePools() {
  static MadePools made;
  return made;
}

// Called as the application object goes: the work still running on the pools ends before the
// process's static objects do. A job outliving main would use libraries already torn down (the
// subject network read ahead of a Remove Background found OpenCV's layer registry freed).
void waitForMadePools() {
  std::vector<QThreadPool*> pools;
  {
    const std::lock_guard lock(madePools().mutex);
    pools = madePools().pools;
  }
  for (QThreadPool* pool : pools) pool->waitForDone();
}

bool madeAs(QThreadPool& pool, const char* name, int threads) {
  pool.setObjectName(QString::fromLatin1(name));
  pool.setMaxThreadCount(std::max(1, threads));
  const std::lock_guard lock(madePools().mutex);
  if (madePools().pools.empty()) qAddPostRoutine(waitForMadePools);
  madePools().pools.push_back(&pool);
  return true;
}

}  // namespace

QThreadPool& bulkWorkPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Bulk file work", QThread::idealThreadCount() / 2);
  return pool;
}

QThreadPool& importPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made = madeAs(pool, "Import", QThread::idealThreadCount());
  return pool;
}

QThreadPool& backgroundPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made = madeAs(pool, "Background work", 1);
  return pool;
}

QThreadPool& subjectPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made = madeAs(pool, "Remove Background", 1);
  return pool;
}

QThreadPool& waitedWorkPool() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool made =
      madeAs(pool, "Waited work", std::max(2, QThread::idealThreadCount() / 2));
  return pool;
}

}  // namespace glimra
