#pragma once

#include <ctime>

namespace glimra {

// The processor time the whole process has spent so far, in seconds.
inline double processSeconds() {
  timespec spent{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
  return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

}  // namespace glimra
