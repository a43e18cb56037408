#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uuid.h"
#include "printer/discovered_device.h"
#include "printer/sidecar_cli_event.h"
#include "state/print_queue_model.h"

namespace glimra {

class AppState;

// The print jobs of the open window and the progress sheet's copy of the job it shows. The
// application state owns it; it reads the sheet and the printers from there and writes the
// preferred printer back when a job is queued.
//
// Every observable field announces every assignment with its own signal, also when the value
// did not change. Nothing here marks the document modified.
class PrintQueue : public QObject {
  Q_OBJECT

 public:
  explicit PrintQueue(AppState& state);

  // --- Observable fields -------------------------------------------------------------------
  // `jobPhase`, `jobProgress`, `jobStatusMessage` and `jobEvents` mirror the job that
  // `visiblePrintJobID` names after each of its changes.
  bool showProgress() const { return showProgress_; }
  void setShowProgress(bool value);
  JobPhase jobPhase() const { return jobPhase_; }
  void setJobPhase(JobPhase value);
  double jobProgress() const { return jobProgress_; }
  void setJobProgress(double value);
  const std::string& jobStatusMessage() const { return jobStatusMessage_; }
  void setJobStatusMessage(std::string value);
  const std::vector<JobEvent>& jobEvents() const { return jobEvents_; }
  void setJobEvents(std::vector<JobEvent> value);
  // The jobs in order of submission.
  const std::vector<PrintQueueJob>& printQueue() const { return printQueue_; }
  void setPrintQueue(std::vector<PrintQueueJob> value);
  const std::optional<Uuid>& visiblePrintJobID() const { return visiblePrintJobID_; }
  void setVisiblePrintJobID(std::optional<Uuid> value);

  // --- Plain fields --------------------------------------------------------------------------
  std::set<Uuid> scheduledFinishedPrintJobRemovalIDs;

  // Callbacks to the print side; each may be empty, and a call of an empty one is skipped.
  std::function<void()> onStartJob;
  std::function<void(Uuid)> onQueuePrintJob;
  std::function<void()> onCancelJob;
  std::function<void(Uuid)> onCancelPrintJob;

  // --- Commands ------------------------------------------------------------------------------
  // The printer for the next job: the preferred printer while it has no unfinished job, else
  // the first printer without one, else the one with the fewest (ties: the furthest running
  // job, then list order). Absent when no printer is selectable.
  std::optional<DiscoveredDevice> choosePrinterForNextJob() const;
  // Unfinished jobs, and the greatest progress of a running job, on the same printer.
  int activeJobCount(const DiscoveredDevice& printer) const;
  double runningJobProgress(const DiscoveredDevice& printer) const;
  // Queues the sheet as it stands for `printer` (absent: the chosen one), shows the job and
  // hands it to `onQueuePrintJob`. Without any printer nothing happens.
  void enqueuePrintJob(std::optional<DiscoveredDevice> printer = std::nullopt);
  void showPrintJobProgress(const Uuid& id);
  void mirrorVisibleJob(const PrintQueueJob& job);
  void cancelVisiblePrintJob();
  void cancelPrintJob(const Uuid& id);

  // Changes one job in place, mirrors it when it is the visible job, and when the change
  // finishes the job, schedules its removal and hands out the next queued job. An unknown ID
  // changes nothing.
  void updatePrintJob(const Uuid& id, const std::function<void(PrintQueueJob&)>& change);
  // The job updates of the print side. A cancel never changes a job that has already
  // finished, and a failure report leaves a canceled job as it is.
  void failPrintJob(const Uuid& id, const std::exception& error);
  void failPrintJob(const Uuid& id, const std::string& message);
  void markPrintJobStarted(const Uuid& id);
  void notePrintJobWaiting(const Uuid& id, const std::exception& detail);
  void markPrintJobCanceled(const Uuid& id);
  void completePrintJob(const Uuid& id, const std::string& printerJobID);
  void markPrintJobActionRequired(const Uuid& id, const std::string& message);
  void appendPrintJobLog(const Uuid& id, bool isActionRequired, const std::string& message);
  void markPrintJobDone(const Uuid& id);
  void markPrintJobError(const Uuid& id, const std::string& message);
  void applyPrintJobPhaseEvent(const Uuid& id, const SidecarCLIEvent& event);

  // Hands the first queued job whose printer runs no job to `onQueuePrintJob`.
  void dispatchNextQueuedJob();
  // With "autoRemoveFinishedPrintJobs" on, removes the finished job 6 s later if the setting
  // is still on then.
  void scheduleFinishedJobRemoval(const Uuid& id);
  void removePrintJob(const Uuid& id);
  void clearFinishedPrintJobs();

 signals:
  void showProgressChanged();
  void jobPhaseChanged();
  void jobProgressChanged();
  void jobStatusMessageChanged();
  void jobEventsChanged();
  void printQueueChanged();
  void visiblePrintJobIDChanged();

 private:
  // The job with this ID, or the end of the queue.
  std::vector<PrintQueueJob>::iterator findJob(const Uuid& id);

  AppState& state_;

  bool showProgress_ = false;
  JobPhase jobPhase_ = JobPhase::prepare;
  double jobProgress_ = 0;
  std::string jobStatusMessage_{};
  std::vector<JobEvent> jobEvents_{};
  std::vector<PrintQueueJob> printQueue_{};
  std::optional<Uuid> visiblePrintJobID_{};
};

}  // namespace glimra
