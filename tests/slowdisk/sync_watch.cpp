#include "sync_watch.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <QFileInfo>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/file_io.h"
#include "support/event_wait.h"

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

// The one hold there may be, under `holding`.
struct Hold {
  std::string prefix;  // of the temporary names of the file it holds the sync of
  bool armed = false;
  bool taken = false;
  bool released = false;
};
std::mutex holding;
std::condition_variable holdChanged;
Hold hold;

std::string pathOf(int descriptor) {
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Holds this sync while it is the one the hold means.
void holdIfMeant(int descriptor) {
  std::unique_lock lock(holding);
  if (!hold.armed || hold.taken || pthread_equal(pthread_self(), kMainThread) != 0) return;
  if (!pathOf(descriptor).starts_with(hold.prefix)) return;
  hold.taken = true;
  holdChanged.notify_all();
  holdChanged.wait(lock, [] { return hold.released; });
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

HeldSync::HeldSync(const QString& target) {
  // The name up to its random part, in the folder as the descriptor's link names it.
  const QFileInfo staged(stagedFileName(target));
  const QString name = staged.fileName();
  const QString prefix = QFileInfo(staged.absolutePath()).canonicalFilePath() + '/' +
                         name.left(name.lastIndexOf('-') + 1);
  const std::lock_guard lock(holding);
  hold = Hold{prefix.toStdString(), true};
}

HeldSync::~HeldSync() {
  release();
  const std::lock_guard lock(holding);
  hold.armed = false;
}

bool HeldSync::waitUntilHeld() const {
  std::unique_lock lock(holding);
  return holdChanged.wait_for(lock, kEventWaitCap, [] { return hold.taken; });
}

void HeldSync::release() {
  const std::lock_guard lock(holding);
  hold.released = true;
  holdChanged.notify_all();
}

}  // namespace glimra::testing

extern "C" int fsync(int descriptor) {
  static const auto sync = glimra::testing::following("fsync");
  glimra::testing::holdIfMeant(descriptor);
  glimra::testing::countSync();
  return sync(descriptor);
}

extern "C" int fdatasync(int descriptor) {
  static const auto sync = glimra::testing::following("fdatasync");
  glimra::testing::holdIfMeant(descriptor);
  glimra::testing::countSync();
  return sync(descriptor);
}

extern "C" int syncfs(int descriptor) {
  static const auto sync = glimra::testing::following("syncfs");
  glimra::testing::countSync();
  return sync(descriptor);
}
