// Print jobs' claims on their printers, and the diagnostics that wait for them.
#include "printercontrol/print_controller.h"

namespace glimra {

PrintController::JobHold::JobHold(JobHold&& other) noexcept
    : controller_(std::move(other.controller_)), id_(std::exchange(other.id_, 0)) {}

PrintController::JobHold::~JobHold() {
  if (controller_ && id_ != 0) controller_->releaseJobHold(id_);
}

PrintController::JobHold PrintController::holdForJob(const DiscoveredDevice& printer) {
  const std::uint64_t id = nextJobHold_++;
  jobHolds_.emplace(id, printer);
  return JobHold(*this, id);
}

bool PrintController::isHeldByJob(const DiscoveredDevice& printer) const {
  for (const auto& [id, held] : jobHolds_) {
    if (isSamePrinter(held, printer)) return true;
  }
  return false;
}

void PrintController::releaseJobHold(std::uint64_t id) {
  const auto it = jobHolds_.find(id);
  if (it == jobHolds_.end()) return;
  const DiscoveredDevice released = it->second;
  jobHolds_.erase(it);
  if (!diagnosticsWaitingFor_ || !isSamePrinter(*diagnosticsWaitingFor_, released)) return;
  if (isHeldByJob(released)) return;
  // Read from the event loop: the job lets go from inside its own ending, which closes its
  // link right after, and the read must not ask for the printer before that.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!diagnosticsWaitingFor_ || isHeldByJob(*diagnosticsWaitingFor_)) return;
        refreshDiagnostics(*diagnosticsWaitingFor_);
      },
      Qt::QueuedConnection);
}

void PrintController::setDiagnosticsWaitingFor(std::optional<DiscoveredDevice> device) {
  diagnosticsWaitingFor_ = std::move(device);
  emit diagnosticsWaitForJobChanged();
}

}  // namespace glimra
