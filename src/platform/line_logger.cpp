/*
 * Joins the text and its newline in one buffer before taking the lock, so threads wait only for
 * write and flush.
 */
#include "platform/line_logger.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace glimra {

void logLine(std::string_view line) {
  static std::mutex mutex;
  std::string buffer;
  buffer.reserve(line.size() + 1);
  buffer.append(line);
  buffer.push_back('\n');
  const std::lock_guard lock(mutex);
  std::fwrite(buffer.data(), 1, buffer.size(), stdout);
  std::fflush(stdout);
}

}  // namespace glimra
