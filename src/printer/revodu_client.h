#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/cancel_token.h"
#include "platform/clock.h"
#include "printer/print_transport.h"
#include "printer/revodu_job_request.h"
#include "printer/sidecar_cli_event.h"
#include "render/print_job_request.h"

namespace glimra {

class RevOduLogDeduper;
class UploadStatusPoller;

// The printer protocol client: checks a printer's readiness, creates a job, uploads its
// files and follows it to its end, over one link it is given and never closes.
//
// It runs on the main thread as coroutines, one operation at a time; while an operation
// waits (for a reply, an upload or the clock) `cancel` may come in. Events reach the
// callback in the order they happen, on the main thread. The client must outlive any
// operation it is running.
class RevOduClient {
 public:
  using EventCallback = std::function<void(const SidecarCLIEvent&)>;

  explicit RevOduClient(std::shared_ptr<PrintTransport> transport, Clock& clock = Clock::system());
  ~RevOduClient();
  RevOduClient(const RevOduClient&) = delete;
  RevOduClient& operator=(const RevOduClient&) = delete;

  // Takes a rendered job to a printed one; gives the printer's job ID in decimal. Fails with
  // SidecarCLIError, PLTError or PrintTransportError; never reports its own failure as an
  // event. Ends only once a "cancel-job" sent for the job has ended, so the caller may close
  // the link as soon as it returns.
  QCoro::Task<std::string> submitJob(PrintJobRequest job, EventCallback onEvent);

  // Stops the running job at its next check and asks the printer to drop it; returns at once.
  void cancel();

  // Polls until the printer has reported itself idle (or asleep) twice in a row,
  // `retryDelay` apart. Fails with SidecarCLIError::cancelled, with a badResponse naming
  // the fault when the printer is in its error state, or, unless `waitIndefinitely`, after
  // `maxAttempts` polls.
  QCoro::Task<void> waitUntilReadyForNextJob(int maxAttempts, bool waitIndefinitely,
                                             Clock::Duration retryDelay);

  // One status query: fails with the reason when the printer is busy, paused by an alert
  // that needs the user, or in its error state.
  QCoro::Task<void> checkReadiness(EventCallback onEvent);

  // Follows an accepted job once a second until it completes, fails or is cancelled.
  QCoro::Task<std::string> pollJobStatus(std::uint32_t jobID, std::int64_t sheetCopies,
                                         EventCallback onEvent);

  // One status query during an upload; fails where job polling would fail the job.
  QCoro::Task<void> pollUploadAlerts(std::string label, EventCallback onEvent);

  // The printer's active job, from "get-job-id-list".
  QCoro::Task<std::optional<std::uint32_t>> fetchJobIDList();
  // Another active job the printer lists in place of `staleID`, with log events on the way.
  QCoro::Task<std::optional<std::uint32_t>> recoverActiveJobID(std::uint32_t staleID,
                                                               EventCallback onEvent);
  // Writes the printer's record of a job into the job log.
  QCoro::Task<void> fetchActiveJobInfo(std::uint32_t jobID, EventCallback onEvent);

  // The job creation request in the dialect of this client's link.
  RevOduJobRequest makeJobRequest(const JobRequestOptions& options) const;

  bool isCancelled() const { return cancelled_; }
  std::optional<std::uint32_t> activeJobID() const { return activeJobID_; }

 private:
  friend class JobStatusPoll;
  struct PreparedJob;

  QCoro::Task<std::string> runJob(const PrintJobRequest& job, const EventCallback& onEvent,
                                  RevOduLogDeduper& deduper);
  PreparedJob prepareFiles(const PrintJobRequest& job, const EventCallback& onEvent) const;
  QCoro::Task<void> reportUpload(bool cutFile, double fraction, const EventCallback& onEvent,
                                 RevOduLogDeduper& deduper, UploadStatusPoller& poller);
  QCoro::Task<void> sendCancelForCreatedJob(std::uint32_t jobID);
  SleepAwaiter sleep(Clock::Duration delay);
  void throwIfCancelled() const;

  std::shared_ptr<PrintTransport> transport_;
  Clock& clock_;
  bool cancelled_ = false;
  CancelToken cancelToken_;  // wakes the client's sleeps on cancel; new for every job
  std::optional<std::uint32_t> activeJobID_;
  std::optional<QCoro::Task<void>> cancelTask_;
};

// Delivers an event, then for a phase event its status line when the deduper gives one.
void deliverEvent(const RevOduClient::EventCallback& onEvent, const SidecarCLIEvent& event,
                  RevOduLogDeduper* deduper = nullptr);

// The whole reply as one line of text for the job log.
std::string replyText(const json::Value& reply);

}  // namespace glimra
