/*
 * Turns a cancel request into a message to the printer, delivers events with their status lines,
 * and finds out which job the printer is working on. The job queries share one transport and
 * report printer failures as log events, except the bare job list query, which lets its exception
 * through to the caller. Recovery builds on both queries: it asks for the list, compares the
 * answer with the ID it was given, and reads the job's record only when the two differ.
 */
#include "printer/revodu_client.h"

#include <QDateTime>

#include "platform/line_logger.h"
#include "printer/job_id_list.h"
#include "printer/printer_commands.h"
#include "printer/revodu_log_deduper.h"
#include "printer/sidecar_cli_error.h"

namespace glimra {
namespace {

// Runs apart from the client, holding the link itself, so the printer hears of the
// cancellation even when the client's operation has already ended.
QCoro::Task<void> sendCancelJob(std::shared_ptr<PrintTransport> transport, std::uint32_t jobID) {
  const std::string id = std::to_string(jobID);
  std::string outcome = "[Glimra] Sent cancel-job for job-id=" + id;
  try {
    co_await printer_commands::cancelJob(*transport, jobID);
  } catch (const std::exception& error) {
    // A failed cancel ends as a log line, so a caller awaiting this task doesn't get the printer's
    // error in place of its own result.
    outcome = "[Glimra] cancel-job failed for job-id=" + id + ": " + error.what();
  }
  logLine(outcome);
}

}  // namespace

void deliverEvent(const RevOduClient::EventCallback& onEvent, const SidecarCLIEvent& event,
                  RevOduLogDeduper* deduper) {
  if (onEvent) onEvent(event);
  // The event itself has already gone out, so a status line always follows its phase event. The
  // deduper is consulted even when the callback is empty.
  if (deduper == nullptr || event.event != "phase") return;
  const auto line = deduper->statusLine(event.phase, event.progress, event.message.value_or(""));
  if (line && onEvent) onEvent(SidecarCLIEvent::log(*line));
}

std::string replyText(const json::Value& reply) {
  // Replies are outside input: text that is not valid UTF-8 is replaced, never thrown on.
  return reply.dump(-1, ' ', false, json::Value::error_handler_t::replace);
}

RevOduClient::RevOduClient(std::shared_ptr<PrintTransport> transport, Clock& clock)
    : transport_(std::move(transport)), clock_(clock) {}

RevOduClient::~RevOduClient() = default;

void RevOduClient::cancel() {
  // Set before the token wakes any sleep, so a woken operation finds the flag at its next check.
  cancelled_ = true;
  cancelToken_.cancel();
  // Without a job ID there is nothing to drop at the printer. While the task is held, another
  // cancel sends no second command.
  if (activeJobID_ && !cancelTask_) cancelTask_.emplace(sendCancelJob(transport_, *activeJobID_));
}

QCoro::Task<void> RevOduClient::sendCancelForCreatedJob(std::uint32_t jobID) {
  co_await sendCancelJob(transport_, jobID);
}

void RevOduClient::throwIfCancelled() const {
  if (cancelled_) throw SidecarCLIError::cancelled();
}

SleepAwaiter RevOduClient::sleep(Clock::Duration delay) {
  return clock_.sleep(delay, cancelToken_);
}

RevOduJobRequest RevOduClient::makeJobRequest(const JobRequestOptions& options) const {
  const bool ble = transport_->isBLE();
  // Over BLE the request carries the current time in seconds and an empty stem; over other links
  // it carries 0 and a fresh stem.
  return glimra::makeJobRequest(options, ble, ble ? QDateTime::currentSecsSinceEpoch() : 0,
                                ble ? std::string() : newDocumentStem());
}

QCoro::Task<std::optional<std::uint32_t>> RevOduClient::fetchJobIDList() {
  const json::Value reply = co_await printer_commands::getJobIDList(*transport_);
  co_return parseJobIDList(&reply);
}

QCoro::Task<void> RevOduClient::fetchActiveJobInfo(std::uint32_t jobID, EventCallback onEvent) {
  const std::string id = std::to_string(jobID);
  std::string line;
  try {
    const json::Value reply = co_await printer_commands::getJobInfo(*transport_, jobID);
    line = "Active printer job-info for job-id=" + id + ": " + replyText(reply);
  } catch (const std::exception& error) {
    line = "Could not read active job-info for job-id=" + id + ": " + error.what();
  }
  // Delivered outside the try, so an exception from the callback is not mistaken for a failed
  // read.
  deliverEvent(onEvent, SidecarCLIEvent::log(line, id));
}

// Gives an ID only when it differs from the stale one: with staleID 41, a listed 42 returns 42,
// while a listed 41, an empty list or a failed query returns nothing.
QCoro::Task<std::optional<std::uint32_t>> RevOduClient::recoverActiveJobID(std::uint32_t staleID,
                                                                           EventCallback onEvent) {
  const std::string stale = std::to_string(staleID);
  std::optional<std::uint32_t> found;
  std::optional<std::string> failure;
  try {
    found = co_await fetchJobIDList();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) {
    deliverEvent(onEvent,
                 SidecarCLIEvent::log("get-job-id-list recovery failed: " + *failure, stale));
    co_return std::nullopt;
  }
  if (!found) {
    deliverEvent(
        onEvent,
        SidecarCLIEvent::log("get-job-id-list returned no active jobs while recovering job status.",
                             stale));
    co_return std::nullopt;
  }
  if (*found == staleID) {
    deliverEvent(onEvent, SidecarCLIEvent::log(
                              "get-job-id-list confirmed active job-id=" + stale + ".", stale));
    co_return std::nullopt;
  }
  const std::string replacement = std::to_string(*found);
  deliverEvent(onEvent, SidecarCLIEvent::log(
                            "Recovered active printer job-id=" + replacement +
                                " from get-job-id-list; replacing stale job-id=" + stale + ".",
                            replacement));
  // A failed read here only adds a log line, so the recovered ID is still returned.
  co_await fetchActiveJobInfo(*found, onEvent);
  co_return found;
}

}  // namespace glimra
