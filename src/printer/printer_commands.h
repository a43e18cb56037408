#pragma once

#include <qcoro/qcorotask.h>
#include <cstdint>
#include <optional>

#include "platform/json.h"
#include "printer/print_transport.h"

namespace glimra::printer_commands {

// The commands the job client sends besides the job request itself, each with the
// parameters the printer expects. Each gives the printer's whole reply.

// "get-prop" for the printer's state, sub-state and alerts.
QCoro::Task<json::Value> getStatus(PrintTransport& transport);
// "get-job-info" for one job.
QCoro::Task<json::Value> getJobInfo(PrintTransport& transport, std::uint32_t jobID);
// "get-job-id-list": the printer's active job.
QCoro::Task<json::Value> getJobIDList(PrintTransport& transport);
// "cancel-job"; the reply says nothing the client needs.
QCoro::Task<json::Value> cancelJob(PrintTransport& transport, std::uint32_t jobID);
// "confirm_job", which starts a print-only job; the job ID goes in a list over Bluetooth LE.
QCoro::Task<json::Value> confirmJob(PrintTransport& transport, std::uint32_t jobID);

// The reply of a command, or nothing when the link reports that it timed out; other
// failures pass through.
QCoro::Task<std::optional<json::Value>> unlessTimedOut(QCoro::Task<json::Value> command);

}  // namespace glimra::printer_commands
