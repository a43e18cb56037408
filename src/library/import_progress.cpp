/*
 * A share adds its files to the common count when it is made, moves them to done as they finish or
 * fail, and takes the rest back when it is destroyed. A cancel zeroes the count and raises the
 * generation, so shares begun earlier no longer match it. Their later calls then change nothing,
 * even if new imports have started counting since.
 */
#include "library/import_progress.h"

namespace glimra {

ImportProgress::ImportProgress(QObject* parent) : QObject(parent) {}

void ImportProgress::cancel() {
  if (shares_ == 0) return;
  // Raised before the signals go out, so a slot that asks a running share already finds it
  // cancelled.
  ++generation_;
  gates_.close();
  // Stopped, the imports keep nothing more: the count ends now, not when a read of a file that
  // stopped answering does.
  shares_ = 0;
  done_ = 0;
  total_ = 0;
  failed_ = 0;
  waitingFor_.clear();
  emit changed();
  emit cancelled();
}

ImportProgress::Share::Share(ImportProgress& progress, qsizetype files)
    : progress_(&progress),
      remaining_(files),
      generation_(progress.generation_),
      gate_(progress.gates_.open()) {
  ++progress.shares_;
  progress.total_ += files;
  emit progress.changed();
}

ImportProgress::Share::~Share() {
  if (!progress_) return;
  ImportProgress& progress = *progress_;
  // A cancelled import left the count as it was cancelled.
  if (cancelled()) return;
  // A share of 10 files with 7 finished takes 3 off the total; its 7 stay in both counts until the
  // last share ends.
  progress.total_ -= remaining_;
  for (const QString& file : waitingFor_) progress.waitingFor_.removeOne(file);
  if (--progress.shares_ == 0) {
    progress.done_ = 0;
    progress.total_ = 0;
    progress.failed_ = 0;
  }
  emit progress.changed();
}

void ImportProgress::Share::finishOne() {
  if (remaining_ > 0) --remaining_;
  if (progress_) ++progress_->done_;
}

void ImportProgress::Share::fileDone() {
  if (cancelled()) return;
  finishOne();
  emit progress_->changed();
}

void ImportProgress::Share::fileFailed() {
  if (cancelled()) return;
  finishOne();
  // A failed file is counted in `done_` as well.
  ++progress_->failed_;
  emit progress_->changed();
}

void ImportProgress::Share::waitingFor(const QString& file) {
  if (cancelled()) return;
  waitingFor_ << file;
  progress_->waitingFor_ << file;
  emit progress_->changed();
}

void ImportProgress::Share::answered(const QString& file) {
  if (cancelled() || !waitingFor_.removeOne(file)) return;
  progress_->waitingFor_.removeOne(file);
  emit progress_->changed();
}

bool ImportProgress::Share::cancelled() const {
  // A destroyed progress object counts as cancelled, which keeps the other methods from using the
  // null pointer.
  return !progress_ || progress_->generation_ != generation_;
}

}  // namespace glimra
