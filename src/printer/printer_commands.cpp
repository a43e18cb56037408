/*
 * Builds the method name and parameters of each printer command and hands back the transport's own
 * task, so failures reach the caller when it awaits. unlessTimedOut can be wrapped around such a
 * task where a silent printer is acceptable.
 */
#include "printer/printer_commands.h"

#include "printer/print_transport_error.h"
#include "printer/printer_status.h"

namespace glimra::printer_commands {
namespace {

json::Value jobIDParams(std::uint32_t jobID) {
  return {{"job-id", jobID}};
}

}  // namespace

QCoro::Task<json::Value> getStatus(PrintTransport& transport) {
  return transport.sendCommand("get-prop", PrinterStatus::queryParams());
}

QCoro::Task<json::Value> getJobInfo(PrintTransport& transport, std::uint32_t jobID) {
  return transport.sendCommand("get-job-info", jobIDParams(jobID));
}

QCoro::Task<json::Value> getJobIDList(PrintTransport& transport) {
  return transport.sendCommand("get-job-id-list", json::Value::object());
}

QCoro::Task<json::Value> cancelJob(PrintTransport& transport, std::uint32_t jobID) {
  return transport.sendCommand("cancel-job", jobIDParams(jobID));
}

QCoro::Task<json::Value> confirmJob(PrintTransport& transport, std::uint32_t jobID) {
  // For job 7 the parameters are [7] over Bluetooth LE and an object with "job-id" 7 over other
  // links.
  const json::Value params = transport.isBLE() ? json::Value::array({jobID}) : jobIDParams(jobID);
  return transport.sendCommand("confirm_job", params);
}

// An empty result means a timeout and nothing else, because other kinds of failure are rethrown
// unchanged.
QCoro::Task<std::optional<json::Value>> unlessTimedOut(QCoro::Task<json::Value> command) {
  std::optional<json::Value> reply;
  try {
    reply = co_await std::move(command);
  } catch (const PrintTransportError& error) {
    if (error.kind() != PrintTransportError::Kind::timeout) throw;
  }
  co_return reply;
}

}  // namespace glimra::printer_commands
