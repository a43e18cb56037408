// Loaded into a program by a test (LD_PRELOAD) to stand in for a share that stops answering
// after the open: the file GLIMRA_HELD_READ_FILE opens as any file does, and every read of it
// then never returns. The hold is inside the read itself, where a decoder handed the file would
// be holding whatever lock it took to read it; a hold before the read (a hook as the read
// begins) holds no such lock. Once a read is held the file GLIMRA_HELD_READ_SIGNAL is made, so
// that the program can tell.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdlib>

#include "support/preloaded_calls.h"

namespace {

constexpr int kDescriptors = 65536;
std::array<std::atomic<bool>, kDescriptors> heldDescriptors{};

using namespace glimra::testing::preloaded;

// Whether the descriptor is open on the held file, told by its device and inode so that any
// spelling of its path counts.
bool isHeldFile(int descriptor) {
  const char* held = std::getenv("GLIMRA_HELD_READ_FILE");
  if (held == nullptr || descriptor < 0) return false;
  struct stat wanted {};
  struct stat opened {};
  return ::stat(held, &wanted) == 0 && ::fstat(descriptor, &opened) == 0 &&
         wanted.st_dev == opened.st_dev && wanted.st_ino == opened.st_ino;
}

int noted(int descriptor) {
  if (descriptor >= 0 && descriptor < kDescriptors) {
    heldDescriptors[static_cast<std::size_t>(descriptor)] = isHeldFile(descriptor);
  }
  return descriptor;
}

void holdIfHeld(int descriptor) {
  if (descriptor < 0 || descriptor >= kDescriptors ||
      !heldDescriptors[static_cast<std::size_t>(descriptor)]) {
    return;
  }
  if (const char* signal = std::getenv("GLIMRA_HELD_READ_SIGNAL")) {
    const int made = next<int (*)(const char*, int, ...)>("open")(signal, O_CREAT | O_WRONLY, 0600);
    if (made >= 0) ::close(made);
  }
  holdForGood();
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return noted(next<int (*)(const char*, int, ...)>("open")(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return noted(next<int (*)(const char*, int, ...)>("open64")(path, flags, mode));
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return noted(next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode));
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return noted(next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode));
}

int close(int descriptor) {
  if (descriptor >= 0 && descriptor < kDescriptors) {
    heldDescriptors[static_cast<std::size_t>(descriptor)] = false;
  }
  return next<int (*)(int)>("close")(descriptor);
}

ssize_t read(int descriptor, void* buffer, size_t length) {
  holdIfHeld(descriptor);
  return next<ssize_t (*)(int, void*, size_t)>("read")(descriptor, buffer, length);
}

ssize_t __read_chk(int descriptor, void* buffer, size_t length, size_t size) {
  holdIfHeld(descriptor);
  return next<ssize_t (*)(int, void*, size_t, size_t)>("__read_chk")(descriptor, buffer, length,
                                                                     size);
}

ssize_t pread(int descriptor, void* buffer, size_t length, off_t offset) {
  holdIfHeld(descriptor);
  return next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(descriptor, buffer, length, offset);
}

ssize_t pread64(int descriptor, void* buffer, size_t length, off_t offset) {
  holdIfHeld(descriptor);
  return next<ssize_t (*)(int, void*, size_t, off_t)>("pread64")(descriptor, buffer, length,
                                                                 offset);
}

ssize_t readv(int descriptor, const struct iovec* pieces, int count) {
  holdIfHeld(descriptor);
  return next<ssize_t (*)(int, const struct iovec*, int)>("readv")(descriptor, pieces, count);
}
}
