/*
 * Filters repeats in two steps: statusLine compares phase, percent and message, then passes the
 * finished line to shouldLog, which log lines share. Only the last value is remembered, so A, B, A
 * gives three lines.
 */
#include "printer/revodu_log_deduper.h"

#include <cmath>

namespace glimra {

std::optional<std::string> RevOduLogDeduper::statusLine(const std::optional<std::string>& phase,
                                                        std::optional<double> progress,
                                                        const std::string& message) {
  std::optional<std::string> percent;
  // Rounding makes 0.401 and 0.404 both 40, so the second is a repeat.
  if (progress) percent = std::to_string(std::lround(*progress * 100));
  std::string key = phase.value_or("") + "|" + percent.value_or("") + "|" + message;
  if (key == lastStatusKey_) return std::nullopt;
  lastStatusKey_ = std::move(key);

  std::string line = "STATUS";
  if (phase) line += " [" + *phase + "]";
  if (percent) line += " " + *percent + "%";
  line += ": " + message;
  if (!shouldLog(line)) return std::nullopt;
  return line;
}

bool RevOduLogDeduper::shouldLog(const std::string& line) {
  if (line == lastMessage_) return false;
  lastMessage_ = line;
  return true;
}

}  // namespace glimra
