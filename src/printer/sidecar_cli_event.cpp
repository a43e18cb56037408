/*
 * Creates job events and converts them to JSON and back. The factories and fromJson fill the
 * struct by position, so its members must keep their declared order. Only "event" is required when
 * reading, which matches toJson leaving out absent fields.
 */
#include "printer/sidecar_cli_event.h"

namespace glimra {

SidecarCLIEvent SidecarCLIEvent::log(std::string message, std::optional<std::string> jobID) {
  return {"log", std::nullopt, std::nullopt, std::move(message), std::move(jobID)};
}

SidecarCLIEvent SidecarCLIEvent::makePhase(std::string phase, std::optional<double> progress,
                                           std::string message) {
  return {"phase", std::move(phase), progress, std::move(message), std::nullopt};
}

SidecarCLIEvent SidecarCLIEvent::error(std::string message) {
  return {"error", std::nullopt, std::nullopt, std::move(message), std::nullopt};
}

json::Ordered SidecarCLIEvent::toJson() const {
  // The ordered type keeps the keys as inserted, so the order of the lines below is the order in
  // the output.
  json::Ordered object = json::Ordered::object();
  object["event"] = event;
  if (phase) object["phase"] = *phase;
  if (progress) object["progress"] = *progress;
  if (message) object["message"] = *message;
  if (jobID) object["job_id"] = *jobID;
  return object;
}

SidecarCLIEvent SidecarCLIEvent::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {reader.required<std::string>("event"), reader.optional<std::string>("phase"),
          reader.optional<double>("progress"), reader.optional<std::string>("message"),
          reader.optional<std::string>("job_id")};
}

}  // namespace glimra
