// A slow disk for the probes (a USB stick, a network home): preloaded into a process
// (LD_PRELOAD), it makes every fsync, fdatasync and syncfs wait GLIMRA_FSYNC_DELAY_MS
// milliseconds before it syncs, on whatever thread calls it.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

void waitAsASlowDiskWould() {
  static const long delay = [] {
    const char* text = std::getenv("GLIMRA_FSYNC_DELAY_MS");
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
  }();
  if (delay <= 0) return;
  timespec left{delay / 1000, (delay % 1000) * 1'000'000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

using SyncCall = int (*)(int);

SyncCall following(const char* name) {
  return reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int descriptor) {
  static const SyncCall sync = following("fsync");
  waitAsASlowDiskWould();
  return sync(descriptor);
}

extern "C" int fdatasync(int descriptor) {
  static const SyncCall sync = following("fdatasync");
  waitAsASlowDiskWould();
  return sync(descriptor);
}

extern "C" int syncfs(int descriptor) {
  static const SyncCall sync = following("syncfs");
  waitAsASlowDiskWould();
  return sync(descriptor);
}
