#pragma once

#include <QDeadlineTimer>
#include <QFuture>
#include <QPointer>
#include <chrono>
#include <optional>

#include "state/layout_recovery.h"

namespace glimra {

class AppState;

// The open layout, unsaved as the process is told to end with nobody there to answer "Save
// changes?" (the desktop logging out): begun first, so that it is written while the library
// is saved, kept on its own time whatever the library's save takes, and finished before the
// notes are.
class LayoutEnding {
 public:
  // How long a save under way that holds the layout has the disk to itself from the ending's
  // start: a save of a large layout to a slow stick may take longer than the desktop waits,
  // and the keep then needs the rest of that time.
  static constexpr std::chrono::milliseconds kSaveAlone{3000};

  // Keeps the layout for the next start, beside any save under way; or, when a save under way
  // holds the layout as it stands, keeps nothing yet and lets that save finish, which a keep
  // beside it would only slow, for `saveAlone`; or, when the file it was kept in before holds
  // it as it stands, names that file again. Each is noted on a disk first.
  explicit LayoutEnding(AppState& state, std::chrono::milliseconds saveAlone = kSaveAlone);

  // Waits for the keep and notes where the layout was kept, or why it could not be. A save
  // that held the layout and has not ended once its time alone is up (counted from the start,
  // whatever ran meanwhile) gets the keep beside it; one that ended keeps nothing yet. The
  // ending's other writes (the library's) go on beside this.
  void keep();
  // Keeps as keep() does unless it was called, waits for the saves under way and notes what
  // became of the layout: saved, kept and where, or lost and why. A save that failed leaves
  // the layout to be kept now.
  void finish();

 private:
  QPointer<AppState> state_;
  std::optional<QFuture<LayoutRecovery::Kept>> keeping_;
  // Where the layout is kept, once known: at the start when the file it was kept in holds it.
  std::optional<LayoutRecovery::Kept> kept_;
  // When the save that holds the layout, if one does, has had its time alone.
  std::optional<QDeadlineTimer> saveAloneUntil_;
  bool keepDone_ = false;
};

}  // namespace glimra
