#pragma once

// What the stand-ins a test preloads into a program (LD_PRELOAD) share: the system's own call
// each one stands in front of, and the mode an open is given.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>

namespace glimra::testing::preloaded {

// The call `name` as it would be without the stand-in.
template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The mode among an open's `arguments`, given only when it creates.
inline mode_t modeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

[[noreturn]] inline void holdForGood() {
  for (;;) ::pause();
}

}  // namespace glimra::testing::preloaded
