#pragma once

#include <optional>
#include <string>

namespace glimra {

// Keeps a job's log readable: turns phase events into status lines only when the phase,
// whole percent or message changes, and drops a log line that repeats the last one.
class RevOduLogDeduper {
 public:
  // "STATUS [upload] 40%: Uploading print image...", or nothing for a repeat.
  std::optional<std::string> statusLine(const std::optional<std::string>& phase,
                                        std::optional<double> progress, const std::string& message);
  bool shouldLog(const std::string& line);

 private:
  std::optional<std::string> lastStatusKey_;
  std::optional<std::string> lastMessage_;
};

}  // namespace glimra
