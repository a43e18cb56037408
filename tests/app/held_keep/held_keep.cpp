// Loaded into the application by a test (LD_PRELOAD) to hold its keep at one step for as long as
// the test likes, where a desktop's SIGKILL is to cut it short: the write of a file under a
// temporary name in the folder GLIMRA_HELD_KEEP_FOLDER never begins (GLIMRA_HELD_KEEP_STEP
// "open") or is never renamed into place ("rename"). A test that watched for the step instead
// missed it on a busy machine, where the whole keep went by between two looks.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "support/preloaded_calls.h"

namespace {

bool heldAt(std::string_view step, const char* path) {
  const char* folder = std::getenv("GLIMRA_HELD_KEEP_FOLDER");
  const char* held = std::getenv("GLIMRA_HELD_KEEP_STEP");
  if (folder == nullptr || held == nullptr || path == nullptr || step != held) return false;
  const std::string_view name(path);
  const std::string_view inside(folder);
  if (!name.starts_with(inside) || name.size() <= inside.size() + 1) return false;
  const std::string_view file = name.substr(inside.size() + 1);
  return name[inside.size()] == '/' && file.find('/') == std::string_view::npos &&
         file.starts_with(".glimra-") && file.ends_with(".part");
}

using namespace glimra::testing::preloaded;

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  if ((flags & O_CREAT) != 0 && heldAt("open", path)) holdForGood();
  return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  if ((flags & O_CREAT) != 0 && heldAt("open", path)) holdForGood();
  return next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int rename(const char* from, const char* to) {
  if (heldAt("rename", from)) holdForGood();
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  if (heldAt("rename", from)) holdForGood();
  return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
      fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) {
  if (heldAt("rename", from)) holdForGood();
  return next<int (*)(const char*, const char*)>("link")(from, to);
}
}
