#include "library/library_auto_saver.h"

#include <malloc.h>

#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/file_io.h"
#include "platform/line_logger.h"
#include "state/app_state.h"

namespace glimra {

LibraryAutoSaver::LibraryAutoSaver(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

LibraryAutoSaver::~LibraryAutoSaver() {
  stopTimer();
  disconnect(subscription_);
}

void LibraryAutoSaver::watch(AppState& state, QString path, std::optional<FileFingerprint> asRead) {
  disconnect(subscription_);
  stopTimer();
  state_ = &state;
  clock_ = &state.clock();
  path_ = std::move(path);
  savedChangeCount_ = changeCount_;
  firstUnsavedChange_.reset();
  failing_ = false;
  subscription_ = connect(&state, &AppState::libraryChanged, this, [this] { noteChange(); });
  // Taken by the writes, which run after it on the same worker.
  worker_.run([this, path = path_, asRead] { file_.know(path, asRead); });
}

bool LibraryAutoSaver::hasUnsavedChanges() const {
  return changeCount_ != savedChangeCount_.load();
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
  // A copy of values: the worker never sees the state, which goes on changing meanwhile.
  std::vector<StickerGroup> groups = hooks_.snapshot();
  const QPointer<LibraryAutoSaver> self(this);
  std::optional<QString> failure;
  try {
    co_await worker_.run([this, groups = std::move(groups), path = path_, count] {
      writeGroups(groups, path, true);
      savedChangeCount_ = count;
    });
  } catch (const std::exception& error) {
    failure = QString::fromStdString(error.what());
  }
  if (!self) co_return;
  saving_ = false;
  if (failure) {
    logLine("[Library] Could not save the library: " + failure->toStdString());
    // A write of its own (the one a quit makes) has saved what this one could not.
    if (!hasUnsavedChanges()) {
      emit saveFinished(false);
      co_return;
    }
    const bool first = !failing_;
    failing_ = true;
    schedule(kRetryDelay);
    emit saveFinished(false);
    if (first && hooks_.failed) hooks_.failed(*failure);
    co_return;
  }
  failing_ = false;
  emit saveFinished(true);
  if (hasUnsavedChanges()) {
    scheduleForChanges();
  } else if (hooks_.saved) {
    hooks_.saved();
  }
}

void LibraryAutoSaver::writeNow(const std::vector<StickerGroup>& groups, const QString& path) {
  const std::uint64_t count = changeCount_;
  waitForWrite();
  const bool watched = state_ && path == path_;
  try {
    writeGroups(groups, path, watched);
  } catch (const std::exception&) {
    // The caller tells the user, and asks what to do: the saves that fail after it (one under
    // way, one falling due while the question is up) say nothing more.
    if (watched) failing_ = true;
    throw;
  }
  if (!watched) return;
  savedChangeCount_ = count;
  failing_ = false;
}

void LibraryAutoSaver::removeAfterWrites(const QString& path) {
  // Queued behind the writes on their own worker, which runs one job at a time in order.
  const bool watched = state_ && path == path_;
  worker_.run([this, path, watched] {
    try {
      if (!watched) {
        QFile::remove(path);
      } else if (const auto aside = file_.remove(path)) {
        tellKeptAside(*aside, false);
      }
    } catch (const FileError& error) {
      logLine(std::string("[Library] The library file was left where it is: ") + error.what());
    }
    file_.know(path, std::nullopt);
    // The texts the writer would copy are in that file: let its space go with it.
    writer_ = LibraryFileWriter();
  });
}

void LibraryAutoSaver::useImageTexts(KnownImageTexts texts) {
  // Handed to the writer between writes, on the worker that runs them.
  worker_.run([this, texts = std::move(texts)] { writer_.know(texts); });
}

void LibraryAutoSaver::writeGroups(const std::vector<StickerGroup>& groups, const QString& path,
                                   bool watched) {
  // The pieces of a save are large enough that the allocator keeps them once freed: a
  // library's worth of them would stay resident until the process ends.
  const auto trim = qScopeGuard([] { ::malloc_trim(0); });
  std::optional<QString> aside;
  // A large library's write takes seconds, and another program may put its version there
  // meanwhile.
  const PlaceFile place = watched ? file_.placing(path, aside) : PlaceFile();
  try {
    if (hooks_.write) {
      hooks_.write(groups, path, place);
    } else if (groups.empty() && watched) {
      aside = file_.remove(path);
    } else if (groups.empty()) {
      write(groups, path);
    } else {
      writer_.write(groups, path, place);
    }
  } catch (...) {
    if (aside) tellKeptAside(*aside, false);
    throw;
  }
  if (aside) tellKeptAside(*aside, true);
  if (!watched) return;
  if (hooks_.write) {
    file_.knowAsItIs(path);
  } else {
    file_.know(path, groups.empty() ? std::nullopt : writer_.lastWritten());
  }
}

void LibraryAutoSaver::tellKeptAside(const QString& keptAs, bool saved) {
  QMetaObject::invokeMethod(
      this,
      [this, keptAs, saved] {
        if (hooks_.keptAside) hooks_.keptAside(keptAs, saved);
      },
      Qt::QueuedConnection);
}

void LibraryAutoSaver::write(const std::vector<StickerGroup>& groups, const QString& path) {
  if (groups.empty()) {
    if (QFile::exists(path) && !QFile::remove(path)) {
      throw FileError("\u201C" + path.toStdString() + "\u201D could not be removed.");
    }
    return;
  }
  LibraryFileWriter().write(groups, path);
}

}  // namespace glimra
