#pragma once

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

}  // namespace glimra
