#include "library/library_auto_saver.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/future_outcome.h"
#include "platform/line_logger.h"
#include "state/app_state.h"
#include "state/work_wait.h"

namespace glimra {

LibraryAutoSaver::LibraryAutoSaver(LibraryFile& file, Hooks hooks, QObject* parent)
    : QObject(parent), file_(file), hooks_(std::move(hooks)) {}

LibraryAutoSaver::~LibraryAutoSaver() {
  stopTimer();
  disconnect(subscription_);
}

void LibraryAutoSaver::watch(AppState& state) {
  disconnect(subscription_);
  stopTimer();
  state_ = &state;
  clock_ = &state.clock();
  savedChangeCount_ = changeCount_;
  firstUnsavedChange_.reset();
  failing_ = false;
  subscription_ = connect(&state, &AppState::libraryChanged, this, [this] { noteChange(); });
}

bool LibraryAutoSaver::hasUnsavedChanges() const {
  return changeCount_ != savedChangeCount_;
}

void LibraryAutoSaver::noteChange() {
  ++changeCount_;
  if (!firstUnsavedChange_) firstUnsavedChange_ = clock_->now();
  // A running save looks for changes when it ends.
  if (!saving_) scheduleForChanges();
}

void LibraryAutoSaver::saveChangesSoon() {
  if (state_ && !saving_ && hasUnsavedChanges()) scheduleForChanges();
}

void LibraryAutoSaver::scheduleForChanges() {
  const Clock::TimePoint first = firstUnsavedChange_.value_or(clock_->now());
  const auto untilLongest =
      std::chrono::duration_cast<Clock::Duration>(first + kLongestDelay - clock_->now());
  schedule(std::clamp(untilLongest, Clock::Duration::zero(), kQuietDelay));
}

void LibraryAutoSaver::schedule(Clock::Duration delay) {
  stopTimer();
  const QPointer<LibraryAutoSaver> self(this);
  timer_ = clock_->schedule(delay, [self] {
    if (!self) return;
    self->timer_.reset();
    self->fire();
  });
}

void LibraryAutoSaver::stopTimer() {
  if (clock_ && timer_) clock_->stop(*timer_);
  timer_.reset();
}

void LibraryAutoSaver::fire() {
  if (!state_ || saving_ || !hasUnsavedChanges() || !hooks_.mayWrite()) return;
  save();
}

QCoro::Task<void> LibraryAutoSaver::save() {
  saving_ = true;
  const std::uint64_t count = changeCount_;
  firstUnsavedChange_.reset();
  // A copy of values: the writing thread never sees the state, which goes on changing
  // meanwhile.
  writing_ = file_.write(hooks_.snapshot(), file_.path(), LibraryFile::IfEmpty::removeFile);
  writingCount_ = count;
  const QPointer<LibraryAutoSaver> self(this);
  const std::optional<QString> failure = (co_await outcomeOf(writing_)).failure;
  if (!self) co_return;
  saving_ = false;
  writing_ = {};
  if (failure) {
    logLine("[Library] Could not save the library: " + failure->toStdString());
    // A write of its own (the one a quit makes) has saved what this one could not.
    if (!hasUnsavedChanges()) {
      emit saveFinished(false);
      co_return;
    }
    // A save someone waits for tells of its failure itself.
    const bool first = !failing_ && waitedSaves_ == 0;
    failing_ = true;
    schedule(kRetryDelay);
    emit saveFinished(false);
    if (first && hooks_.failed) hooks_.failed(*failure);
    co_return;
  }
  noteSaved(count);
  failing_ = false;
  emit saveFinished(true);
  if (hasUnsavedChanges()) {
    scheduleForChanges();
  } else if (hooks_.saved) {
    hooks_.saved();
  }
}

std::optional<QString> LibraryAutoSaver::saveNow(std::vector<StickerGroup> groups,
                                                 const QString& path, Waiting waiting) {
  const Save save = beginSave(std::move(groups), path);
  const QPointer<LibraryAutoSaver> self(this);
  if (waiting == Waiting::whileAnswering) {
    ++waitedSaves_;
    waitWhileWorking(QFuture<void>(save.written));
    if (self) --waitedSaves_;
  }
  if (!self) return save.written.result().failure;
  return endSave(save);
}

LibraryAutoSaver::Save LibraryAutoSaver::beginSave(std::vector<StickerGroup> groups,
                                                   const QString& path, LibraryFile::Ready ready) {
  const bool inUse = state_ && path == file_.path();
  const std::uint64_t count = changeCount_;
  // The save under way already writes every change there is, unless the process is ending:
  // that save syncs, which a slow disk may hold past the desktop's patience, and a write of
  // the ending's own lands without waiting for it.
  if (inUse && saving_ && writingCount_ == count && !file_.isEnding()) {
    return Save{writing_, count, inUse};
  }
  return Save{
      file_.write(std::move(groups), path, LibraryFile::IfEmpty::removeFile, std::move(ready)),
      count, inUse};
}

std::optional<QString> LibraryAutoSaver::endSave(const Save& save) {
  const std::optional<QString> failure = save.written.result().failure;
  if (!save.inUse) return failure;
  if (failure) {
    // The caller tells the user, and asks what to do: the saves that fail after it (one under
    // way, one falling due while the question is up) say nothing more.
    failing_ = true;
    return failure;
  }
  noteSaved(save.count);
  failing_ = false;
  return std::nullopt;
}

void LibraryAutoSaver::noteSaved(std::uint64_t count) {
  // A save someone waited for may end before an automatic one asked earlier is taken up.
  savedChangeCount_ = std::max(savedChangeCount_, count);
}

}  // namespace glimra
