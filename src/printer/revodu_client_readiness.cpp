// The client's status checks: before a job, before the next queued job, and during uploads.
#include "platform/line_logger.h"
#include "printer/print_transport_error.h"
#include "printer/printer_commands.h"
#include "printer/printer_status.h"
#include "printer/printer_status_readers.h"
#include "printer/revodu_client.h"
#include "printer/sidecar_cli_error.h"

namespace glimra {
namespace {

const std::string kBusyAdvice =
    "Wait for the current job to finish or cancel it before starting a new job.";

// What is wrong with a printer in its error state, in the user's words when the printer's
// tables have them.
std::optional<std::string> knownFault(const PrinterStatus& status) {
  if (auto message = alertsMessage(status.codes)) return message;
  return faultMessage(status.subState);
}

}  // namespace

QCoro::Task<void> RevOduClient::checkReadiness(EventCallback onEvent) {
  const json::Value reply = co_await printer_commands::getStatus(*transport_);
  const PrinterStatus status = PrinterStatus::fromReply(reply);
  if (!status.state) co_return;

  if (status.isBusy()) {
    std::optional<std::uint32_t> active;
    try {
      active = co_await fetchJobIDList();
    } catch (const std::exception&) {
      active.reset();  // the busy text without a job ID says enough
    }
    if (!active) throw PrintTransportError::badResponse("Printer is busy. " + kBusyAdvice);
    co_await fetchActiveJobInfo(*active, onEvent);
    throw PrintTransportError::badResponse(
        "Printer is busy with job-id=" + std::to_string(*active) + ". " + kBusyAdvice);
  }
  if (!status.isError()) co_return;

  const std::string raw = status.rawLine();
  if (!status.codes.empty() || status.hasAlertText()) {
    deliverEvent(onEvent, SidecarCLIEvent::log(raw));
  }
  try {
    const auto active = co_await fetchJobIDList();
    if (active) co_await fetchActiveJobInfo(*active, onEvent);
  } catch (const std::exception&) {
    // Only an explanation for the log; the state alone decides.
  }
  if (status.isActionRequired()) {
    throw PrintTransportError::badResponse(
        alertsMessage(status.codes).value_or("Printer is paused (" + raw + ")."));
  }
  const std::string reason = knownFault(status).value_or("Printer is in an error state (" + raw +
                                                         "). Power off and on, then retry.");
  deliverEvent(onEvent, SidecarCLIEvent::error(reason));
  throw PrintTransportError::badResponse(reason);
}

QCoro::Task<void> RevOduClient::waitUntilReadyForNextJob(int maxAttempts, bool waitIndefinitely,
                                                         Clock::Duration retryDelay) {
  int attempt = 1;
  bool previousIdle = false;
  std::string lastReason = "Printer did not report ready before the next queued job could start.";
  for (;;) {
    if (!waitIndefinitely && attempt > maxAttempts) {
      throw PrintTransportError::badResponse(
          "Printer was not ready for the next queued job after waiting. " + lastReason);
    }
    throwIfCancelled();

    bool idle = false;
    std::optional<PrinterStatus> status;
    try {
      const json::Value reply = co_await printer_commands::getStatus(*transport_);
      status = PrinterStatus::fromReply(reply);
    } catch (const std::exception& error) {
      logLine(std::string("[Glimra Queue] Waiting for printer readiness check to recover: ") +
              error.what());
      lastReason = error.what();
    }
    if (status) {
      // An asleep printer wakes for a job, as the one-shot check already lets it.
      if (status->isIdle() || status->isAsleep()) {
        if (previousIdle) co_return;
        idle = true;
      } else if (status->isError()) {
        const std::string detail = knownFault(*status).value_or(status->rawLine());
        logLine("[Glimra Queue] Waiting for printer recovery before next queued job: " + detail);
        // A failed attempt, so the queue writes the reason into the job's log and retries.
        throw PrintTransportError::badResponse(detail);
      }
    }

    co_await sleep(retryDelay);
    throwIfCancelled();
    previousIdle = idle;
    ++attempt;
  }
}

QCoro::Task<void> RevOduClient::pollUploadAlerts(std::string label, EventCallback onEvent) {
  const auto reply =
      co_await printer_commands::unlessTimedOut(printer_commands::getStatus(*transport_));
  if (!reply) {
    deliverEvent(onEvent, SidecarCLIEvent::log("Upload status heartbeat timed out during " + label +
                                               "; continuing."));
    co_return;
  }
  const PrinterStatus status = PrinterStatus::fromReply(*reply);
  // Only what would end the job once it prints ends it while it uploads.
  if (!status.failsJob()) co_return;
  const std::string message = knownFault(status).value_or(
      "Printer reported an upload-time alert (" + status.rawLine() + ").");
  deliverEvent(onEvent, SidecarCLIEvent::error(message));
  throw PrintTransportError::badResponse(message);
}

}  // namespace glimra
