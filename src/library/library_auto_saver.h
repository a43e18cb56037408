#pragma once

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "library/library_file.h"
#include "model/sticker_group.h"
#include "platform/clock.h"

namespace glimra {

class AppState;

// Keeps the automatic library file up to date without holding up the window: a few seconds
// after the library last changed, the groups to keep are copied on the main thread and
// written on the library file's own thread. Nothing is written while the library is as last
// saved; a save that falls due while one is writing waits for it; a failed write is reported
// and tried again.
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
  };

  // How a save someone waits for waits: with the event loop running, so the window paints
  // and answers, or blocking, for when no event loop runs any more (the ending).
  enum class Waiting { whileAnswering, blocking };

  // Writes through `file`, the library file in use, which must outlive the saver.
  LibraryAutoSaver(LibraryFile& file, Hooks hooks, QObject* parent = nullptr);
  ~LibraryAutoSaver() override;

  // From now on every change of the state's library is saved to the library file in use; the
  // library as it is now counts as saved. Timers run on the state's clock.
  void watch(AppState& state);
  bool isWatching() const { return state_ != nullptr; }
  bool hasUnsavedChanges() const;
  bool isSaving() const { return saving_; }

  // A save a few seconds from now when there are unsaved changes: for when `mayWrite`, false
  // when a save fell due, allows writing again.
  void saveChangesSoon();
  // The watched file holds more than the library (bytes another program appended): it is
  // saved again, as after a change.
  void saveAgain() { noteChange(); }
  // Writes these groups to `path` after the writes under way, and waits for it as told; the
  // changes seen so far count as saved when it succeeds and `path` is the file in use. A save
  // under way that holds every change is waited for rather than written again. The reason it
  // failed, or nothing.
  std::optional<QString> saveNow(std::vector<StickerGroup> groups, const QString& path,
                                 Waiting waiting);
  // saveNow in two steps, for a caller that goes on with other work while the file is written:
  // begun, the write is asked, once `ready` lets it (see LibraryFile::write); ended, it is
  // waited for, blocking, and gives the reason it failed.
  struct Save {
    QFuture<LibraryFile::Written> written;
    // The change count it writes, and whether it writes the file in use.
    std::uint64_t count = 0;
    bool inUse = false;
  };
  Save beginSave(std::vector<StickerGroup> groups, const QString& path,
                 LibraryFile::Ready ready = {});
  std::optional<QString> endSave(const Save& save);

  // Writes the groups as a library package to `path`, or removes the file when there are
  // none. Throws FileError.
  static void write(const std::vector<StickerGroup>& groups, const QString& path) {
    LibraryFile::writeOnce(groups, path);
  }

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
  // The file holds the changes up to `count`.
  void noteSaved(std::uint64_t count);

  LibraryFile& file_;
  Hooks hooks_;
  QPointer<AppState> state_;
  Clock* clock_ = nullptr;
  std::optional<Clock::TimerId> timer_;
  std::optional<Clock::TimePoint> firstUnsavedChange_;
  // Changes seen and the change count the file holds.
  std::uint64_t changeCount_ = 0;
  std::uint64_t savedChangeCount_ = 0;
  bool saving_ = false;
  bool failing_ = false;
  // Saves someone waits for with the event loop running.
  int waitedSaves_ = 0;
  // The automatic save under way, and the change count it writes.
  QFuture<LibraryFile::Written> writing_;
  std::uint64_t writingCount_ = 0;
  QMetaObject::Connection subscription_;
};

}  // namespace glimra
