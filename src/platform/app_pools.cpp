#include "platform/app_pools.h"

#include <QThread>
#include <algorithm>

namespace glimra {
namespace {

bool madeAs(QThreadPool& pool, const char* name, int threads) {
  pool.setObjectName(QString::fromLatin1(name));
  pool.setMaxThreadCount(std::max(1, threads));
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
