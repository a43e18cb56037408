/*
 * Sorts job statuses into active and finished, with finished defined as not active, reads phase
 * names through the JobPhase text table, and stamps new log events with local time.
 */
#include "state/print_queue_model.h"

namespace glimra {

bool isActive(PrintQueueStatus status) {
  return status == PrintQueueStatus::queued || status == PrintQueueStatus::running;
}

bool isFinished(PrintQueueStatus status) {
  return !isActive(status);
}

JobPhase jobPhaseFromEventPhase(std::string_view eventPhase) {
  return json::enumFromText<JobPhase>(eventPhase).value_or(JobPhase::prepare);
}

JobEvent JobEvent::make(Tag tag, std::string message) {
  return JobEvent{Uuid::random(), QDateTime::currentDateTime(), tag, std::move(message)};
}

}  // namespace glimra
