#include "state/layout_ending.h"

#include <utility>

#include "platform/line_logger.h"
#include "state/app_state.h"

namespace glimra {
namespace {

void logKept(const LayoutRecovery::Kept& kept) {
  logLine(kept.path ? "[App] The unsaved layout was kept as " + kept.path->toStdString()
                    : "[App] The unsaved layout could not be kept: " + kept.failure.toStdString());
}

}  // namespace

LayoutEnding::LayoutEnding(AppState& state, std::chrono::milliseconds saveAlone) : state_(&state) {
  LayoutRecovery& recovery = state.documentFiles().recovery();
  if (const std::optional<QString> saving = state.saveHoldingDocument()) {
    recovery.noteSaving(*saving);
    saveAloneUntil_.emplace(saveAlone);
    return;
  }
  // Reopened from the file it was kept in and not changed since: that file holds it already,
  // and writing it again could take longer than a busy desktop waits.
  if (const std::optional<QString> keptIn = state.keptFileHoldingDocument()) {
    kept_ = recovery.noteKeptIn(*keptIn);
    return;
  }
  // Not after the saves under way: one a slow disk holds up past the desktop's patience
  // would otherwise leave nothing at all.
  keeping_ = recovery.startKeeping();
}

void LayoutEnding::keep() {
  if (!state_ || std::exchange(keepDone_, true)) return;
  LayoutRecovery& recovery = state_->documentFiles().recovery();
  // A save the disk holds up past its time alone would be cut off by the desktop with the
  // change in it: the layout is kept beside it, with the time left.
  if (saveAloneUntil_ && !state_->documentFiles().writer().waitForWrites(
                             std::chrono::milliseconds(saveAloneUntil_->remainingTime()))) {
    keeping_ = recovery.startKeeping();
  }
  if (keeping_) {
    kept_ = keeping_->result();
    // Noted before the saves are waited for, should the desktop not wait for them.
    recovery.note(*kept_);
  }
  if (kept_) logKept(*kept_);
}

void LayoutEnding::finish() {
  keep();
  if (!state_) return;
  LayoutRecovery& recovery = state_->documentFiles().recovery();
  std::optional<LayoutRecovery::Kept> kept = kept_;
  state_->finishSaves();
  if (!state_->documentModified()) {
    recovery.forget();
    logLine("[App] The layout was saved as Glimra ended");
    return;
  }
  if (!kept) {
    // The save that held the layout failed.
    kept = recovery.startKeeping().result();
    logKept(*kept);
  }
  // Noted again after a save that wrote the layout's own file meanwhile, with that file as it is
  // now, so that the next start does not take Glimra's own save for another program's.
  recovery.note(*kept);
}

}  // namespace glimra
