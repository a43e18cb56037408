#pragma once

#include <malloc.h>

#include <fstream>
#include <string>
#include <string_view>

namespace glimra {

// A memory figure of this process from /proc/self/status ("VmRSS:" resident now, "VmHWM:" its
// peak), in bytes; 0 where the field is missing (Linux).
inline double processStatusBytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) * 1024;
  }
  return 0;
}

// Resident memory now, in MiB.
inline double residentMiB() {
  return processStatusBytes("VmRSS:") / (1024.0 * 1024.0);
}

// The memory the process holds now, with what the allocator kept of earlier rows given back
// first: a row that could reuse pages an earlier one left would look both faster and
// smaller than the same work on its own. The peak ("VmHWM:") counts from here.
inline double startMemoryFigures() {
  malloc_trim(0);
  const double before = processStatusBytes("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";
  return before;
}

}  // namespace glimra
