#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "library/library_file_writer.h"
#include "model/sticker_group.h"
#include "platform/clock.h"
#include "platform/file_fingerprint.h"
#include "platform/owned_file.h"
#include "platform/worker_pool.h"

namespace glimra {

class AppState;

// Keeps the automatic library file up to date without holding up the window: a few seconds
// after the library last changed, the groups to keep are copied on the main thread and
// written on a worker. Nothing is written while the library is as last saved; a save that
// falls due while one is writing waits for it; a failed write is reported and tried again.
class LibraryAutoSaver : public QObject {
  Q_OBJECT

 public:
  // After the last change, how long the library must stay unchanged before it is saved.
  static constexpr Clock::Duration kQuietDelay = std::chrono::seconds(3);
  // A library that keeps changing is still saved this long after its first unsaved change.
  static constexpr Clock::Duration kLongestDelay = std::chrono::seconds(30);
  // After a failed write, the next attempt.
  static constexpr Clock::Duration kRetryDelay = std::chrono::seconds(30);

  struct Hooks {
    // The groups to write, copied from the state (called on the main thread).
    std::function<std::vector<StickerGroup>()> snapshot;
    // False while the automatic file must not be written (another file holds the library).
    std::function<bool()> mayWrite;
    // A write caught up with every change.
    std::function<void()> saved;
    // The first failure after a success (or since watching began), with the reason.
    std::function<void(const QString&)> failed;
    // A file another program put at the watched path since Glimra last read or wrote it was
    // moved aside just before a write or removal of the path: where it is now, and whether
    // the library was then `saved` in its place (main thread).
    std::function<void(const QString& keptAs, bool saved)> keptAside;
    // The writing, on the worker, with how the file is to be placed (as writeFileAtomically's
    // `place`); the saver's own streaming writer (as LibraryAutoSaver::write) when empty.
    std::function<void(const std::vector<StickerGroup>&, const QString&, const PlaceFile& place)>
        write;
  };

  LibraryAutoSaver(Hooks hooks, QObject* parent = nullptr);
  ~LibraryAutoSaver() override;

  // From now on every change of the state's library is saved to `path`; the library as it
  // is now counts as saved. `asRead` is the file at `path` the library was read from, if any:
  // a file there that is neither it nor one written since was put there by another program,
  // and is moved aside rather than written over. Timers run on the state's clock.
  void watch(AppState& state, QString path, std::optional<FileFingerprint> asRead = std::nullopt);
  bool isWatching() const { return state_ != nullptr; }
  bool hasUnsavedChanges() const;
  bool isSaving() const { return saving_; }

  // A save a few seconds from now when there are unsaved changes: for when `mayWrite`, false
  // when a save fell due, allows writing again.
  void saveChangesSoon();
  // The watched file holds more than the library (bytes another program appended): it is
  // saved again, as after a change.
  void saveAgain() { noteChange(); }
  // Blocks until a running write has ended.
  void waitForWrite() { worker_.waitForDone(); }
  // Waits for a running write, then writes these groups to `path` on this thread; the
  // changes seen so far count as saved when it succeeds. Throws FileError.
  void writeNow(const std::vector<StickerGroup>& groups, const QString& path);

  // Texts of a library file that hold images of the library, for the saves to copy rather
  // than encode those images again (the file read at launch).
  void useImageTexts(KnownImageTexts texts);

  // Removes `path` once every write under way or queued has ended, so that none puts it back:
  // for when the library has moved to another file (and `mayWrite` says no from now on).
  void removeAfterWrites(const QString& path);

  // Writes the groups as a library package to `path`, or removes the file when there are
  // none. Throws FileError.
  static void write(const std::vector<StickerGroup>& groups, const QString& path);

  // The watched file as the writes know it.
  OwnedFile& ownedFile() { return file_; }

 signals:
  // A write ended (on the main thread); for views and tests that wait for it.
  void saveFinished(bool succeeded);

 private:
  void noteChange();
  // The next save: kQuietDelay from now, or sooner when the first unsaved change is about to
  // be kLongestDelay old.
  void scheduleForChanges();
  void schedule(Clock::Duration delay);
  void fire();
  QCoro::Task<void> save();
  void stopTimer();
  // The writing of a save, on the thread that runs it; gives the memory it used back to the
  // system whatever the outcome. A write of the `watched` path keeps a file changed elsewhere,
  // looking just before it places its own.
  void writeGroups(const std::vector<StickerGroup>& groups, const QString& path, bool watched);
  // Hands where a file changed elsewhere was kept to the main thread, to be told.
  void tellKeptAside(const QString& keptAs, bool saved);

  Hooks hooks_;
  QPointer<AppState> state_;
  Clock* clock_ = nullptr;
  QString path_;
  std::optional<Clock::TimerId> timer_;
  std::optional<Clock::TimePoint> firstUnsavedChange_;
  // Changes seen and the change count the file holds; written from the worker as well.
  std::uint64_t changeCount_ = 0;
  std::atomic<std::uint64_t> savedChangeCount_ = 0;
  bool saving_ = false;
  bool failing_ = false;
  QMetaObject::Connection subscription_;
  // Used by one write at a time: on the worker, or by writeNow once the worker is idle.
  LibraryFileWriter writer_;
  // The watched file as last read or written here.
  OwnedFile file_;
  WorkerPool worker_{QStringLiteral("Library saving")};
};

}  // namespace glimra
