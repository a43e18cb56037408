#pragma once

#include <qcoro/qcorotask.h>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "printer/job_progress.h"
#include "printer/job_record.h"
#include "printer/printer_status.h"
#include "printer/progress_high_watermark.h"
#include "printer/revodu_client.h"
#include "printer/revodu_log_deduper.h"

namespace glimra {

// One follow-up of an accepted job: once a second it asks for the printer's status and,
// in most cycles, the job's record; it reports phase and progress, pauses while the printer
// needs the user, and ends when the printer completes, cancels or fails the job, or stops
// answering. Lives for one call of RevOduClient::pollJobStatus.
class JobStatusPoll {
 public:
  JobStatusPoll(RevOduClient& client, std::uint32_t jobID, std::int64_t copies,
                RevOduClient::EventCallback onEvent);

  // The job ID in decimal when the job completes; throws how it ended otherwise.
  QCoro::Task<std::string> run();

 private:
  enum class Next { nextCycle, complete };

  QCoro::Task<Next> cycle();
  // The job's record; nothing when the reply timed out or holds none.
  QCoro::Task<std::optional<JobRecord>> fetchJobRecord();
  Next statusTimedOut();
  void logAlerts(const PrinterStatus& status);
  Next pause(const PrinterStatus& status);
  void failOnErrorState(const PrinterStatus& status);
  void followPrinterState(const PrinterStatus& status);
  QCoro::Task<Next> idleAfterBusy(PrinterStatus status);
  QCoro::Task<Next> jobRecordMissed(const PrinterStatus& status);
  Next followJobRecord(const JobRecord& record, const PrinterStatus& status);
  void endIfPrinterCancelled(const JobRecord& record);
  void failIfPrinterFailed(const JobRecord& record, const PrinterStatus& status);
  Next nextCycle();

  void report(const JobProgress& progress);
  void log(const std::string& line, bool withJobID = false);
  void finish(const std::string& line);
  void startCutTracking(const std::string& line);
  std::string jobIDText() const { return std::to_string(jobID_); }

  RevOduClient& client_;
  RevOduClient::EventCallback onEvent_;
  std::uint32_t jobID_;
  ProgressHighWatermark watermark_;
  RevOduLogDeduper deduper_;
  std::set<std::int64_t> reportedCodes_;
  int missedStatusReplies_ = 0;
  int missedJobReplies_ = 0;
  bool paused_ = false;
  bool seenBusy_ = false;
  int idleCount_ = 0;
  bool cutTracking_ = false;
  std::int64_t cutsDone_ = 0;
  std::int64_t cutTotal_ = 0;
  std::int64_t copyIndex_ = 0;
  std::int64_t copies_;
};

}  // namespace glimra
