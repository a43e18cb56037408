// The printer client's events applied to their job, and the advice for known printer problems.
#include <QString>
#include <array>
#include <string_view>

#include "state/app_state.h"
#include "state/sidecar_bridge.h"

namespace glimra {
namespace {

struct FailureHint {
  std::vector<std::string_view> patterns;  // lower case
  std::string_view advice;
};

// Tried in order; the first row with a pattern in the message gives the advice.
const std::array<FailureHint, 9>& failureHints() {
  static const std::array<FailureHint, 9> hints{{
      {{"paper jam", "media jam", " jam"},
       "Paper jam - open the printer and clear the media path."},
      {{"5199", "8103", "ribbon jam", "feed jam", "mechanism jam", "internal fault",
        "hardware error"},
       "Printer mechanism jam - power off the printer and clear any jammed paper or ribbon."},
      {{"out of paper", "no paper", "paper out", "no media", "media empty"},
       "Out of media - load a new sheet and try again."},
      {{"wrong media", "media mismatch", "media size", "incorrect media"},
       "Wrong media loaded - check the sheet size matches the job."},
      {{"cartridge missing", "no cartridge", "missing cartridge", "no ink", "ink out", "out of ink",
        "ink empty"},
       "Ink cartridge missing or empty - install a new cartridge."},
      {{"cover open", "lid open", "door open"}, "Printer lid is open - close it and resume."},
      {{"overheated", "thermal"}, "Printer is overheated - let it cool for a minute, then retry."},
      {{"usb disconnected", "device disconnected", "lost connection", "device not found"},
       "Printer disconnected - reconnect the USB cable."},
      {{"timeout", "ack timeout"},
       "Printer stopped responding - power-cycle the printer and retry."},
  }};
  return hints;
}

// A ribbon, feed or mechanism jam also contains the plain " jam"; it needs the mechanism
// advice, not the paper path's.
bool namesMechanismJam(const std::string& message) {
  for (const std::string_view jam : {"ribbon jam", "feed jam", "mechanism jam"}) {
    if (message.find(jam) != std::string::npos) return true;
  }
  return false;
}

std::string lowerCased(const std::string& text) {
  return QString::fromStdString(text).toLower().toStdString();
}

}  // namespace

std::optional<std::string> SidecarBridge::failureHint(const std::vector<JobEvent>& events) {
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    const std::string message = lowerCased(event->message);
    for (const FailureHint& hint : failureHints()) {
      for (const std::string_view pattern : hint.patterns) {
        if (pattern == " jam" && namesMechanismJam(message)) continue;
        if (message.find(pattern) != std::string::npos) return std::string(hint.advice);
      }
    }
  }
  return std::nullopt;
}

void SidecarBridge::handleEvent(const SidecarCLIEvent& event, const Uuid& jobID) {
  if (!appState_) return;
  const PrintQueueJob* job = findJob(jobID);
  // Late events of a job that has ended or was canceled are dropped.
  if (!job || job->status != PrintQueueStatus::running) return;

  if (event.event == "phase") {
    appState_->printQueue().applyPrintJobPhaseEvent(jobID, event);
  } else if (event.event == "action") {
    if (event.message && !event.message->empty()) {
      appState_->printQueue().markPrintJobActionRequired(jobID, *event.message);
    }
  } else if (event.event == "log") {
    if (event.message) {
      appState_->printQueue().appendPrintJobLog(
          jobID, event.message->starts_with("ACTION REQUIRED:"), *event.message);
    }
  } else if (event.event == "done") {
    appState_->printQueue().markPrintJobDone(jobID);
  } else if (event.event == "error") {
    std::string message = event.message.value_or("Print job failed");
    if (message.empty()) {
      // A failure is never shown without words: the job's last error line, else the plain one.
      message = "Print job failed";
      for (auto logged = job->events.rbegin(); logged != job->events.rend(); ++logged) {
        if (logged->tag == JobEvent::Tag::error && !logged->message.empty()) {
          message = logged->message;
          break;
        }
      }
    }
    std::optional<std::string> hint = failureHint(job->events);
    if (!hint) hint = failureHint({JobEvent::make(JobEvent::Tag::error, message)});
    appState_->printQueue().markPrintJobError(jobID, hint.value_or(message));
  }
}

}  // namespace glimra
