#include "sync_watch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

namespace glimra::testing {
namespace {

// This program's own calls, counted since it began; the test program's main thread is the one
// that loads it.
const pthread_t kMainThread = pthread_self();
std::atomic<int> mainThreadSyncs = 0;
std::atomic<int> otherSyncs = 0;

void countSync() {
  if (pthread_equal(pthread_self(), kMainThread) != 0) {
    ++mainThreadSyncs;
  } else {
    ++otherSyncs;
  }
}

using SyncCall = int (*)(int);

SyncCall following(const char* name) {
  return reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
}

}  // namespace

SyncWatch::SyncWatch() : mainAtStart_(mainThreadSyncs), elsewhereAtStart_(otherSyncs) {}

int SyncWatch::onMainThread() const {
  return mainThreadSyncs - mainAtStart_;
}

int SyncWatch::elsewhere() const {
  return otherSyncs - elsewhereAtStart_;
}

}  // namespace glimra::testing

extern "C" int fsync(int descriptor) {
  static const auto sync = glimra::testing::following("fsync");
  glimra::testing::countSync();
  return sync(descriptor);
}

extern "C" int fdatasync(int descriptor) {
  static const auto sync = glimra::testing::following("fdatasync");
  glimra::testing::countSync();
  return sync(descriptor);
}

extern "C" int syncfs(int descriptor) {
  static const auto sync = glimra::testing::following("syncfs");
  glimra::testing::countSync();
  return sync(descriptor);
}
