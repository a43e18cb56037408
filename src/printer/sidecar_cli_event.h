#pragma once

#include <optional>
#include <string>

#include "platform/json.h"

namespace glimra {

// One event of a running print job, from the printer client to the queue: a phase change
// with its progress, a log line, a pause that needs the user, the end, or an error.
struct SidecarCLIEvent {
  std::string event;  // "phase", "log", "action", "done" or "error"
  std::optional<std::string> phase;
  std::optional<double> progress;  // 0...1
  std::optional<std::string> message;
  std::optional<std::string> jobID;  // the printer's job ID in decimal

  static SidecarCLIEvent log(std::string message, std::optional<std::string> jobID = {});
  static SidecarCLIEvent makePhase(std::string phase, std::optional<double> progress,
                                   std::string message);
  static SidecarCLIEvent error(std::string message);

  // Keys "event", "phase", "progress", "message", "job_id"; absent fields are left out.
  json::Ordered toJson() const;
  static SidecarCLIEvent fromJson(const json::Value& value);

  friend bool operator==(const SidecarCLIEvent&, const SidecarCLIEvent&) = default;
};

}  // namespace glimra
