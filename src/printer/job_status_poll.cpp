/*
 * Follows one accepted print job until it ends. A loop sleeps a second, reads the printer's
 * status, and lets alerts, error states and idleness settle the cycle before the job's own record
 * is asked for. Two paths lead to completion: two idle cycles in a row after the printer was seen
 * busy, or a record with job state 9. Every other ending leaves as an exception. Counters for
 * missed replies, idle cycles and cuts carry over from one cycle to the next, so each path must
 * reset just the ones it has disproved.
 */
#include "printer/job_status_poll.h"

#include <algorithm>

#include "platform/line_logger.h"
#include "printer/job_progress.h"
#include "printer/print_transport_error.h"
#include "printer/printer_code_tables.h"
#include "printer/printer_commands.h"
#include "printer/printer_status_readers.h"
#include "printer/sidecar_cli_error.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;

// Shared limit for two separate counts: missed status replies end the poll, missed job records
// start the search for a replacement job.
constexpr int kMaxMissedReplies = 3;
constexpr std::int64_t kCancellingSubState = 3006;
constexpr std::int64_t kCuttingSubState = 3030;

// Both ends belong to the range: 3028 and 3031 count as cutting, 3027 and 3032 do not.
bool isCutSubState(std::int64_t subState) {
  return subState >= 3028 && subState <= 3031;
}

}  // namespace

QCoro::Task<std::string> RevOduClient::pollJobStatus(std::uint32_t jobID, std::int64_t sheetCopies,
                                                     EventCallback onEvent) {
  // The poll object lives in this coroutine's frame, so run() has to be awaited here; handing its
  // task straight back would destroy the object while the task still uses it.
  JobStatusPoll poll(*this, jobID, sheetCopies, std::move(onEvent));
  co_return co_await poll.run();
}

JobStatusPoll::JobStatusPoll(RevOduClient& client, std::uint32_t jobID, std::int64_t copies,
                             RevOduClient::EventCallback onEvent)
    : client_(client), onEvent_(std::move(onEvent)), jobID_(jobID), copies_(copies) {}

// The ID is turned into text only on return, so after a recovery the caller gets the replacement
// job's ID, not the one it passed in. Cancellation is checked on both sides of the sleep, so a
// cancelled job sends no further status query.
QCoro::Task<std::string> JobStatusPoll::run() {
  log("Polling job status for job-id=" + jobIDText(), true);
  client_.throwIfCancelled();
  for (;;) {
    co_await client_.sleep(1s);
    client_.throwIfCancelled();
    const Next next = co_await cycle();
    if (next == Next::complete) co_return jobIDText();
  }
}

// The order of the checks decides which condition wins: action required, then error state, then
// idle after busy, and only then the job record. Each path that goes on to another cycle after a
// status reply sets missedStatusReplies_ back to 0, so that counter measures misses in a row.
QCoro::Task<JobStatusPoll::Next> JobStatusPoll::cycle() {
  const auto reply =
      co_await printer_commands::unlessTimedOut(printer_commands::getStatus(*client_.transport_));
  if (!reply) co_return statusTimedOut();
  const PrinterStatus status = PrinterStatus::fromReply(*reply);
  logLine("[Glimra Poll] state=" + status.state.value_or("nil") +
          " sub=" + std::to_string(status.subState) + " alerts=" + status.alerts +
          " codes=" + codeListText(status.codes));
  // Completion needs idle cycles in a row: busy, idle, asleep, idle is no finished job.
  if (!status.isIdle()) idleCount_ = 0;

  logAlerts(status);
  // Tested before the error state, so a status that shows both pauses the job and leaves the user
  // a chance to clear it.
  if (status.isActionRequired()) co_return pause(status);
  failOnErrorState(status);
  // Reached only when the status neither asks for action nor fails the job. Emptying the set lets
  // a code that returns after the pause be reported as new.
  if (paused_) {
    reportedCodes_.clear();
    paused_ = false;
    log("Printer alert cleared; resuming status polling.");
  }
  // Idleness before the first busy status proves nothing, since the job may not have started; such
  // cycles go on to the job record. Busy, idle, idle ends at the second idle, while the first one
  // only counts and skips the record.
  if (status.isIdle() && seenBusy_) {
    ++idleCount_;
    logLine("[Glimra Poll] idle after busy count=" + std::to_string(idleCount_));
    if (idleCount_ >= 2) co_return co_await idleAfterBusy(status);
    missedStatusReplies_ = 0;
    co_return nextCycle();
  }
  followPrinterState(status);
  // A cancel that came during the status query takes the link before the record is asked.
  client_.throwIfCancelled();

  const std::optional<JobRecord> record = co_await fetchJobRecord();
  // A reply without a record is as good as none: after three, recovery looks for the job.
  if (!record) co_return co_await jobRecordMissed(status);
  co_return followJobRecord(*record, status);
}

QCoro::Task<std::optional<JobRecord>> JobStatusPoll::fetchJobRecord() {
  const auto reply = co_await printer_commands::unlessTimedOut(
      printer_commands::getJobInfo(*client_.transport_, jobID_));
  if (!reply) co_return std::nullopt;
  co_return JobRecord::fromReply(*reply, copies_);
}

// With a limit of 3, the first two misses in a row lead to another cycle and the third throws.
JobStatusPoll::Next JobStatusPoll::statusTimedOut() {
  ++missedStatusReplies_;
  logLine("[Glimra Poll] get-prop timeout missed=" + std::to_string(missedStatusReplies_) +
          " inAlert=" + (paused_ ? "true" : "false"));
  // A paused printer still answers; three misses in a row mean it has gone, paused or not.
  if (missedStatusReplies_ >= kMaxMissedReplies) throw PrintTransportError::timeout();
  client_.throwIfCancelled();
  return Next::nextCycle;
}

void JobStatusPoll::logAlerts(const PrinterStatus& status) {
  if (status.codes.empty()) {
    if (status.hasAlertText()) log(status.rawLine());
    return;
  }
  log(status.rawLine());
  for (const auto code : status.codes) {
    // The insert fails for a code already in the set, so a standing alert gets its own line once
    // and not every second.
    if (!reportedCodes_.insert(code).second) continue;
    const auto text = printerAlertMessage(code);
    log(std::string(isActionRequiredAlert(code) ? "ACTION REQUIRED" : "Printer alert") + ": " +
        (text ? std::string(*text) : "Unknown printer alert code " + std::to_string(code) + "."));
  }
}

// The action event is sent only on entering the pause. Later cycles in the same pause just clear
// the miss count and check for cancellation, so the poll can wait as long as the printer keeps
// answering.
JobStatusPoll::Next JobStatusPoll::pause(const PrinterStatus& status) {
  if (!paused_) {
    const std::string message =
        alertsMessage(status.codes)
            .value_or("Printer paused - action required (" + status.rawLine() + ").");
    deliverEvent(onEvent_, {"action", "action", std::nullopt, message, std::nullopt});
    log("ACTION REQUIRED: " + message);
    paused_ = true;
  }
  missedStatusReplies_ = 0;
  client_.throwIfCancelled();
  return Next::nextCycle;
}

// The message comes from the alert codes if they have a text, else from the sub-state, else from
// the raw status line. The event goes out before the throw, so the listener hears the reason
// before the task ends.
void JobStatusPoll::failOnErrorState(const PrinterStatus& status) {
  if (!status.failsJob()) return;
  std::optional<std::string> message = alertsMessage(status.codes);
  if (!message) message = faultMessage(status.subState);
  if (!message) message = "Printer entered error state (" + status.rawLine() + ").";
  deliverEvent(onEvent_, SidecarCLIEvent::error(*message));
  log("ERROR: " + *message);
  throw PrintTransportError::badResponse(*message);
}

void JobStatusPoll::followPrinterState(const PrinterStatus& status) {
  if (!status.isBusy()) return;
  seenBusy_ = true;
  idleCount_ = 0;
  const std::int64_t sub = status.subState;
  // In sub-state 3030 nothing is reported here, because the job record read later in the cycle
  // brings fresh cut counts. The other cut sub-states report with the last known counts. Once cut
  // tracking is on, a sub-state outside the range is also left to the record.
  if (isCutSubState(sub)) {
    if (!cutTracking_)
      startCutTracking("Cut tracking started from printer-sub-state=" + std::to_string(sub));
    if (sub != kCuttingSubState)
      report(jobProgressState(3, sub, cutsDone_, cutTotal_, copyIndex_, copies_));
  } else if (!cutTracking_) {
    report(jobProgressState(3, sub, 0, 0, copyIndex_, copies_));
  }
}

// A missing record does not hold up completion: two idle cycles after work are enough unless the
// record says the job was cancelled or failed.
QCoro::Task<JobStatusPoll::Next> JobStatusPoll::idleAfterBusy(PrinterStatus status) {
  // The printer also falls idle after cancelling or failing a job, so its record decides
  // before the job counts as done.
  const std::optional<JobRecord> record = co_await fetchJobRecord();
  // A cancel that came in while the record was asked for ends the job as canceled.
  client_.throwIfCancelled();
  if (record) {
    logLine(record->pollLine());
    endIfPrinterCancelled(*record);
    failIfPrinterFailed(*record, status);
  }
  finish("Job complete for job-id=" + jobIDText());
  co_return Next::complete;
}

// Keeps progress moving from the printer's status alone, using the counts of the last record. The
// status reference points into the frame of cycle(), which stays suspended until this task is
// done.
QCoro::Task<JobStatusPoll::Next> JobStatusPoll::jobRecordMissed(const PrinterStatus& status) {
  ++missedJobReplies_;
  logLine("[Glimra Poll] get-job-info timeout missed=" + std::to_string(missedJobReplies_));
  if (status.isBusy()) {
    const std::int64_t sub = status.subState;
    if (isCutSubState(sub)) {
      // Plain cutting without a known total has no ratio to show, so it is reported only after a
      // record has given at least one contour.
      if (sub != kCuttingSubState || cutTotal_ >= 1) {
        report(jobProgressState(3, sub, cutsDone_, cutTotal_, copyIndex_, copies_));
      }
    } else if (cutTracking_) {
      // Once cutting has begun, a lower sub-state is lifted to 3030 so the phase does not fall
      // back to printing: 3010 becomes 3030, while 3040 stays 3040.
      report(jobProgressState(3, std::max(sub, kCuttingSubState), cutsDone_, cutTotal_, copyIndex_,
                              copies_));
    } else {
      report(jobProgressState(3, sub, 0, 0, copyIndex_, copies_));
    }
    // A busy printer is still on the job; misses while it works do not count toward recovery.
    missedStatusReplies_ = 0;
    missedJobReplies_ = 0;
    co_return nextCycle();
  }
  if (missedJobReplies_ < kMaxMissedReplies) {
    missedStatusReplies_ = 0;
    co_return nextCycle();
  }
  // Third miss with the printer not busy: the client looks for the job under another ID. Both the
  // client and this poll must switch to it, or later queries would still name the old job.
  const auto replacement = co_await client_.recoverActiveJobID(jobID_, onEvent_);
  if (!replacement) throw PrintTransportError::timeout();
  client_.activeJobID_ = *replacement;
  jobID_ = *replacement;
  missedStatusReplies_ = 0;
  missedJobReplies_ = 0;
  paused_ = false;
  co_return nextCycle();
}

// Cancellation is checked before the report, so a cancelled job sends no more progress; failure is
// checked after it, so the last progress precedes the error.
JobStatusPoll::Next JobStatusPoll::followJobRecord(const JobRecord& record,
                                                   const PrinterStatus& status) {
  logLine(record.pollLine());
  const std::int64_t total = record.cutContours.value_or(0);
  const std::int64_t done = record.cuttingProgress.value_or(0);
  if (total > 0 && !cutTracking_) {
    startCutTracking("Cut tracking started from job-info cut=" + std::to_string(done) + "/" +
                     std::to_string(total));
  }
  if (isCutSubState(status.subState) && !cutTracking_) {
    startCutTracking("Cut tracking started from printer-sub-state=" +
                     std::to_string(status.subState));
  }
  if (status.subState == kCancellingSubState) {
    deliverEvent(onEvent_, {"phase", "print", std::nullopt, "Cancelling...", std::nullopt});
    log("STATUS [print]: Cancelling...");
  }

  // Picks the sub-state that best shows cutting: the printer's own, else the record's, else 3030
  // once tracking is on. With printer 3010 and record 3029 the result is 3029.
  std::int64_t effectiveSub = status.subState;
  if (!isCutSubState(effectiveSub)) {
    if (isCutSubState(record.jobSubState)) {
      effectiveSub = record.jobSubState;
    } else if (cutTracking_) {
      effectiveSub = kCuttingSubState;
    }
  }
  endIfPrinterCancelled(record);
  report(jobProgressState(record.jobState, effectiveSub, done, total, record.copy.copyIndex,
                          record.copy.copies));
  failIfPrinterFailed(record, status);
  if (record.isComplete()) {
    finish("Job reported complete via job-state=9 for job-id=" + jobIDText());
    return Next::complete;
  }

  copyIndex_ = record.copy.copyIndex;
  copies_ = record.copy.copies;
  // A record without contours leaves the saved counts alone, so after 4 of 10 a later miss can
  // still report 4 of 10.
  if (total > 0) {
    cutsDone_ = done;
    cutTotal_ = total;
  }
  missedStatusReplies_ = 0;
  missedJobReplies_ = 0;
  paused_ = false;
  return nextCycle();
}

// State 8, and state 7 with sub-state 7000, both end as a cancellation. State 7 with another
// sub-state passes through to failIfPrinterFailed().
void JobStatusPoll::endIfPrinterCancelled(const JobRecord& record) {
  if (!record.isAborted() && !record.isCancelled()) return;
  log(record.isAborted() ? "Job aborted by printer." : "Job cancelled by printer.", true);
  throw SidecarCLIError::cancelled();
}

// The transfer check comes first, so its message wins when the record also shows job state 7.
void JobStatusPoll::failIfPrinterFailed(const JobRecord& record, const PrinterStatus& status) {
  if (record.transferFailed()) {
    const std::string detail = alertsMessage(status.codes).value_or("transfer failed (status=3)");
    log("ERROR: Job transfer failed \u2014 " + detail, true);
    throw PrintTransportError::badResponse("Job transfer failed \u2014 " + detail);
  }
  if (record.isFailed()) {
    std::optional<std::string> detail = alertsMessage(status.codes);
    if (!detail) detail = faultMessage(record.jobSubState);
    const std::string text = jobFailedText(7, record.jobSubState, detail ? " - " + *detail : "");
    log("ERROR: " + text, true);
    throw PrintTransportError::badResponse(text);
  }
}

JobStatusPoll::Next JobStatusPoll::nextCycle() {
  client_.throwIfCancelled();
  return Next::nextCycle;
}

// The event carries the fraction returned by watermark_, not the raw one, so every progress report
// has to pass through here.
void JobStatusPoll::report(const JobProgress& progress) {
  const double raised = watermark_.raise(progress.fraction);
  deliverEvent(onEvent_, SidecarCLIEvent::makePhase(progress.phase, raised, progress.message),
               &deduper_);
}

void JobStatusPoll::log(const std::string& line, bool withJobID) {
  if (!deduper_.shouldLog(line)) return;
  deliverEvent(onEvent_,
               SidecarCLIEvent::log(line, withJobID ? std::optional(jobIDText()) : std::nullopt));
}

void JobStatusPoll::finish(const std::string& line) {
  log(line, true);
  deliverEvent(onEvent_, {"done", "done", 1.0, "Complete", jobIDText()});
}

void JobStatusPoll::startCutTracking(const std::string& line) {
  cutTracking_ = true;
  log(line);
}

}  // namespace glimra
