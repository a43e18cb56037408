// Choosing a printer, queueing the sheet, the job updates of the print side, handing out the
// next job and removing finished ones.
#include "state/print_queue.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/publish_field.h"

namespace glimra {
namespace {

constexpr std::string_view kAutoRemoveKey = "autoRemoveFinishedPrintJobs";
constexpr Clock::Duration kFinishedJobRemovalDelay = std::chrono::seconds(6);
const std::string kCanceledText = "Print job canceled";

// A setting that was never stored counts as off.
bool autoRemoveFinishedJobs(const UserDefaults& defaults) {
  return defaults.boolean(kAutoRemoveKey).value_or(false);
}

// Sets what done, canceled and failed jobs have in common; the callers add the message and the
// event. Progress becomes 1 for a failed or canceled job too.
void finish(PrintQueueJob& job, PrintQueueStatus status, JobPhase phase) {
  job.status = status;
  job.phase = phase;
  job.progress = 1;
  job.completedAt = QDateTime::currentDateTime();
}

void applyCancel(PrintQueueJob& job) {
  // A job that has ended keeps the outcome it ended with: a late cancel must not turn a
  // printed sheet into a canceled one.
  if (isFinished(job.status)) return;
  // A canceled job shares the error phase with a failed one, so only its status tells the two
  // apart.
  finish(job, PrintQueueStatus::canceled, JobPhase::error);
  job.statusMessage = kCanceledText;
  job.events.push_back(JobEvent::make(JobEvent::Tag::warn, kCanceledText));
}

// Takes two texts because the log entry may say more than the status line, as in failPrintJob with
// a message.
void applyError(PrintQueueJob& job, const std::string& statusMessage, std::string eventMessage) {
  finish(job, PrintQueueStatus::error, JobPhase::error);
  job.statusMessage = statusMessage;
  job.events.push_back(JobEvent::make(JobEvent::Tag::error, std::move(eventMessage)));
}

// Waits out the delay and removes the job if it is still finished and the setting still on.
// Holds the queue weakly: a closed document simply has nothing left to remove.
QCoro::Task<void> removeFinishedJobLater(QPointer<PrintQueue> queue, const UserDefaults& defaults,
                                         Clock& clock, Uuid id) {
  // The ID is a by-value parameter, so the coroutine keeps its own copy through the wait, long
  // after the caller's reference has gone.
  co_await clock.sleep(kFinishedJobRemovalDelay);
  if (!queue) co_return;
  // Looked up afresh after the wait: the queue may have been replaced meanwhile, and the job may
  // be gone or started again.
  const auto& jobs = queue->printQueue();
  const auto job = std::find_if(jobs.begin(), jobs.end(), [&id](const PrintQueueJob& candidate) {
    return candidate.id == id;
  });
  if (autoRemoveFinishedJobs(defaults) && job != jobs.end() && isFinished(job->status)) {
    queue->removePrintJob(id);
    co_return;
  }
  // The job stays or is already gone. Dropping its mark lets a later finish of the same job
  // schedule a new removal; on the other path removePrintJob drops it.
  queue->scheduledFinishedPrintJobRemovalIDs.erase(id);
}

}  // namespace

PrintQueue::PrintQueue(AppState& state) : state_(state) {}

void PrintQueue::setShowProgress(bool value) {
  publishField(this, showProgress_, value, &PrintQueue::showProgressChanged);
}

void PrintQueue::setJobPhase(JobPhase value) {
  publishField(this, jobPhase_, value, &PrintQueue::jobPhaseChanged);
}

void PrintQueue::setJobProgress(double value) {
  publishField(this, jobProgress_, value, &PrintQueue::jobProgressChanged);
}

void PrintQueue::setJobStatusMessage(std::string value) {
  publishField(this, jobStatusMessage_, std::move(value), &PrintQueue::jobStatusMessageChanged);
}

void PrintQueue::setJobEvents(std::vector<JobEvent> value) {
  publishField(this, jobEvents_, std::move(value), &PrintQueue::jobEventsChanged);
}

void PrintQueue::setPrintQueue(std::vector<PrintQueueJob> value) {
  publishField(this, printQueue_, std::move(value), &PrintQueue::printQueueChanged);
}

void PrintQueue::setVisiblePrintJobID(std::optional<Uuid> value) {
  publishField(this, visiblePrintJobID_, std::move(value), &PrintQueue::visiblePrintJobIDChanged);
}

// A linear search from the front. The iterator holds only until the queue changes, so callers copy
// what they need before a signal goes out.
std::vector<PrintQueueJob>::iterator PrintQueue::findJob(const Uuid& id) {
  return std::find_if(printQueue_.begin(), printQueue_.end(),
                      [&id](const PrintQueueJob& candidate) { return candidate.id == id; });
}

// Choosing a printer

int PrintQueue::activeJobCount(const DiscoveredDevice& printer) const {
  return static_cast<int>(
      std::count_if(printQueue_.begin(), printQueue_.end(), [&printer](const PrintQueueJob& job) {
        // Compared through isSamePrinter rather than by ID, because a job keeps a copy of the
        // printer's record from the moment it was queued.
        return isActive(job.status) && isSamePrinter(job.printer, printer);
      }));
}

// Gives 0 when nothing is running there, so a printer with only waiting jobs cannot win a tie on
// progress.
double PrintQueue::runningJobProgress(const DiscoveredDevice& printer) const {
  double best = 0;
  for (const PrintQueueJob& job : printQueue_) {
    if (job.status == PrintQueueStatus::running && isSamePrinter(job.printer, printer)) {
      best = std::max(best, job.progress);
    }
  }
  return best;
}

std::optional<DiscoveredDevice> PrintQueue::choosePrinterForNextJob() const {
  const std::vector<DiscoveredDevice> printers = state_.selectablePrinters();
  if (printers.empty()) return std::nullopt;

  auto candidate = std::find_if(printers.begin(), printers.end(), [this](const auto& device) {
    return state_.preferredPrinterID() && device.id == *state_.preferredPrinterID();
  });
  // Without a preferred printer, or when it is not among the selectable ones, the first in the
  // list takes its place.
  if (candidate == printers.end()) candidate = printers.begin();
  if (activeJobCount(*candidate) == 0) return *candidate;

  for (const DiscoveredDevice& device : printers) {
    if (activeJobCount(device) == 0) return device;
  }

  // Every printer is occupied here. Example: A has 2 jobs, B has 1 at 0.3, C has 1 at 0.7. B
  // replaces A on count, then C replaces B on progress. Both comparisons are strict, so a full tie
  // keeps the earlier printer.
  std::size_t best = 0;
  int bestCount = activeJobCount(printers[0]);
  double bestProgress = runningJobProgress(printers[0]);
  for (std::size_t i = 1; i < printers.size(); ++i) {
    const int count = activeJobCount(printers[i]);
    const double progress = runningJobProgress(printers[i]);
    if (count < bestCount || (count == bestCount && progress > bestProgress)) {
      best = i;
      bestCount = count;
      bestProgress = progress;
    }
  }
  return printers[best];
}

// Queueing and showing

void PrintQueue::enqueuePrintJob(std::optional<DiscoveredDevice> printer) {
  const std::optional<DiscoveredDevice> target = printer ? printer : choosePrinterForNextJob();
  if (!target) return;
  // The target becomes the preferred printer even when it was chosen only because the preferred
  // one was occupied, so the next choice starts from it.
  state_.setPreferredPrinterID(target->id);

  PrintQueueJob job;
  job.id = Uuid::random();
  job.printer = *target;
  const auto& placements = state_.placements();
  // Hidden placements are not counted.
  job.stickerCount = static_cast<int>(std::count_if(placements.begin(), placements.end(),
                                                    [](const Placement& p) { return p.visible; }));
  job.supportsCut = state_.sheetSupportsCut();
  // Clamped while still 64 bits wide, so a huge value cannot wrap when narrowed to int: 0 becomes
  // 1 and 250 becomes 99.
  job.sheetCopies =
      static_cast<int>(std::clamp<std::int64_t>(state_.sheetSettings().sheetCopies, 1, 99));
  job.createdAt = QDateTime::currentDateTime();
  const Uuid id = job.id;

  // The queue is edited as a copy and assigned through the setter, which sends the change signal.
  auto queue = printQueue_;
  queue.push_back(std::move(job));
  setPrintQueue(std::move(queue));
  showPrintJobProgress(id);
  // Called last, when the job is already in the queue, so that updates the print side makes from
  // inside the callback find it. A busy printer does not hold the call back; a job left queued is
  // offered again by dispatchNextQueuedJob.
  if (onQueuePrintJob) onQueuePrintJob(id);
}

void PrintQueue::showPrintJobProgress(const Uuid& id) {
  const auto job = findJob(id);
  if (job == printQueue_.end()) return;
  // A copy, because the setters below send signals, and an observer that changes the queue would
  // invalidate the iterator.
  const PrintQueueJob shown = *job;
  setVisiblePrintJobID(id);
  mirrorVisibleJob(shown);
  // Opened after the mirror is filled, so the progress sheet does not first appear with the values
  // of the job shown before.
  setShowProgress(true);
}

// `job` must not be an element of the queue: each setter signals, and an observer could replace
// the queue between two of them. Both callers in this class pass a copy.
void PrintQueue::mirrorVisibleJob(const PrintQueueJob& job) {
  setJobPhase(job.phase);
  setJobProgress(job.progress);
  setJobStatusMessage(job.statusMessage);
  setJobEvents(job.events);
}

// Cancelling

void PrintQueue::cancelVisiblePrintJob() {
  // With no visible job there is no record to change, so the cancel goes out through the callback
  // that takes no ID.
  if (!visiblePrintJobID_) {
    if (onCancelJob) onCancelJob();
  } else {
    // Copied, because the callback or an observer may change the visible ID before the update uses
    // it.
    const Uuid id = *visiblePrintJobID_;
    if (onCancelPrintJob) onCancelPrintJob(id);
    // If the print side already marked the job as ended inside the callback, applyCancel leaves
    // that outcome alone.
    updatePrintJob(id, applyCancel);
  }
  // Only hides the progress sheet. The visible ID stays, so the mirrored fields go on following
  // the job.
  setShowProgress(false);
}

// Changes the queue's record without calling onCancelPrintJob.
void PrintQueue::cancelPrintJob(const Uuid& id) {
  updatePrintJob(id, applyCancel);
}

// Job updates

void PrintQueue::updatePrintJob(const Uuid& id, const std::function<void(PrintQueueJob&)>& change) {
  const auto job = findJob(id);
  if (job == printQueue_.end()) return;
  // Kept to recognize the step from active to finished. A running job that becomes done triggers
  // the follow-up once; a log line added to it afterwards does not.
  const PrintQueueStatus before = job->status;
  change(*job);
  // Copied before announcing: an observer may change the queue.
  const PrintQueueJob changed = *job;
  emit printQueueChanged();
  if (visiblePrintJobID_ == id) mirrorVisibleJob(changed);
  if (isActive(before) && isFinished(changed.status)) {
    scheduleFinishedJobRemoval(id);
    dispatchNextQueuedJob();
  }
}

void PrintQueue::failPrintJob(const Uuid& id, const std::exception& error) {
  const std::string description = error.what();
  updatePrintJob(id,
                 [&description](PrintQueueJob& job) { applyError(job, description, description); });
}

void PrintQueue::failPrintJob(const Uuid& id, const std::string& message) {
  updatePrintJob(id, [&message](PrintQueueJob& job) {
    // Returning here leaves the job untouched, but updatePrintJob still sends its signal.
    if (job.status == PrintQueueStatus::canceled) return;
    // For the message "no paper" the status line reads "no paper" and the log reads "Print job
    // failed: no paper".
    applyError(job, message, "Print job failed: " + message);
  });
}

// Clears the progress and message but keeps the log. The running status is what makes
// dispatchNextQueuedJob treat this printer as busy.
void PrintQueue::markPrintJobStarted(const Uuid& id) {
  updatePrintJob(id, [](PrintQueueJob& job) {
    job.status = PrintQueueStatus::running;
    job.phase = JobPhase::prepare;
    job.progress = 0;
    job.statusMessage.clear();
  });
}

// Adds to the log only; status, phase and status message stay as they are.
void PrintQueue::notePrintJobWaiting(const Uuid& id, const std::exception& detail) {
  const std::string message = std::string("Waiting for printer to become ready: ") + detail.what();
  updatePrintJob(id, [&message](PrintQueueJob& job) {
    job.events.push_back(JobEvent::make(JobEvent::Tag::warn, message));
  });
}

void PrintQueue::markPrintJobCanceled(const Uuid& id) {
  updatePrintJob(id, applyCancel);
}

void PrintQueue::completePrintJob(const Uuid& id, const std::string& printerJobID) {
  updatePrintJob(id, [&printerJobID](PrintQueueJob& job) {
    finish(job, PrintQueueStatus::done, JobPhase::done);
    // Without an ID from the printer the job still ends as done, just with no log entry for it.
    if (!printerJobID.empty()) {
      job.events.push_back(
          JobEvent::make(JobEvent::Tag::ok, "Job complete (id: " + printerJobID + ")"));
    }
  });
}

// The status is left alone, so a running job goes on occupying its printer while it waits for the
// user.
void PrintQueue::markPrintJobActionRequired(const Uuid& id, const std::string& message) {
  updatePrintJob(id, [&message](PrintQueueJob& job) {
    job.phase = JobPhase::action;
    job.statusMessage = message;
  });
}

void PrintQueue::appendPrintJobLog(const Uuid& id, bool isActionRequired,
                                   const std::string& message) {
  const auto tag = isActionRequired ? JobEvent::Tag::warn : JobEvent::Tag::info;
  updatePrintJob(id, [tag, &message](PrintQueueJob& job) {
    job.events.push_back(JobEvent::make(tag, message));
  });
}

// Sets the display fields only. A running job keeps its status and still counts as active, so its
// removal and the next job wait until completePrintJob ends it.
void PrintQueue::markPrintJobDone(const Uuid& id) {
  updatePrintJob(id, [](PrintQueueJob& job) {
    job.phase = JobPhase::done;
    job.progress = 1;
  });
}

void PrintQueue::markPrintJobError(const Uuid& id, const std::string& message) {
  updatePrintJob(id, [&message](PrintQueueJob& job) { applyError(job, message, message); });
}

// A field missing from the event keeps its old value, and an empty message does not wipe the last
// one. The status is not touched, so no phase event can end a job or release its printer.
void PrintQueue::applyPrintJobPhaseEvent(const Uuid& id, const SidecarCLIEvent& event) {
  updatePrintJob(id, [&event](PrintQueueJob& job) {
    if (event.progress) job.progress = *event.progress;
    if (event.message && !event.message->empty()) job.statusMessage = *event.message;
    if (event.phase) job.phase = jobPhaseFromEventPhase(*event.phase);
  });
}

// Handing out and removing jobs

void PrintQueue::dispatchNextQueuedJob() {
  // One printer never runs two jobs: a job waits while any running job is on the same
  // printer, however its record was listed when that job was queued.
  for (const PrintQueueJob& job : printQueue_) {
    if (job.status != PrintQueueStatus::queued) continue;
    const bool printerBusy =
        std::any_of(printQueue_.begin(), printQueue_.end(), [&job](const PrintQueueJob& other) {
          return other.id != job.id && other.status == PrintQueueStatus::running &&
                 isSamePrinter(other.printer, job.printer);
        });
    // Passed over rather than stopped at, so a later job may go first: with one job running on P1,
    // a second queued for P1 and a third for idle P2, the third is handed out.
    if (printerBusy) continue;
    // Copied, because the callback may change the queue and invalidate `job`. Returning right
    // after the call also keeps the loop off a changed vector; one call hands out at most one job.
    const Uuid id = job.id;
    if (onQueuePrintJob) onQueuePrintJob(id);
    return;
  }
}

void PrintQueue::scheduleFinishedJobRemoval(const Uuid& id) {
  if (!autoRemoveFinishedJobs(state_.defaults())) return;
  // The set admits an ID once, so a job whose removal is already pending does not get a second
  // wait.
  if (!scheduledFinishedPrintJobRemovalIDs.insert(id).second) return;
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without being
  // awaited.
  removeFinishedJobLater(QPointer<PrintQueue>(this), state_.defaults(), state_.clock(), id);
}

// An active job is refused and has to end first. `id` is still read after the queue is replaced,
// so it must not refer to a job inside printQueue_.
void PrintQueue::removePrintJob(const Uuid& id) {
  const auto job = findJob(id);
  if (job == printQueue_.end() || isActive(job->status)) return;
  auto queue = printQueue_;
  std::erase_if(queue, [&id](const PrintQueueJob& candidate) { return candidate.id == id; });
  setPrintQueue(std::move(queue));
  scheduledFinishedPrintJobRemovalIDs.erase(id);
  if (visiblePrintJobID_ == id) {
    setVisiblePrintJobID(std::nullopt);
    setShowProgress(false);
  }
  dispatchNextQueuedJob();
}

void PrintQueue::clearFinishedPrintJobs() {
  auto queue = printQueue_;
  // Collected before the erase, while the finished jobs can still be read.
  std::vector<Uuid> removed;
  for (const PrintQueueJob& job : queue) {
    if (isFinished(job.status)) removed.push_back(job.id);
  }
  std::erase_if(queue, [](const PrintQueueJob& job) { return isFinished(job.status); });
  setPrintQueue(std::move(queue));
  // A removal wait already under way for one of these jobs is not stopped; it finds no such job
  // later and does nothing more.
  for (const Uuid& id : removed) scheduledFinishedPrintJobRemovalIDs.erase(id);
  // A visible job that is still active stays on show; only one that left the queue closes the
  // progress sheet.
  if (visiblePrintJobID_) {
    const bool stillThere =
        std::any_of(printQueue_.begin(), printQueue_.end(),
                    [this](const PrintQueueJob& job) { return job.id == *visiblePrintJobID_; });
    if (!stillThere) {
      setVisiblePrintJobID(std::nullopt);
      setShowProgress(false);
    }
  }
  dispatchNextQueuedJob();
}

}  // namespace glimra
