#pragma once

#include <QFuture>
#include <QPointer>
#include <optional>

#include "state/layout_recovery.h"

namespace glimra {

class AppState;

// The open layout, unsaved as the process is told to end with nobody there to answer "Save
// changes?" (the desktop logging out): begun first, so that it is written while the library
// is saved, and finished before the notes are.
class LayoutEnding {
 public:
  // Keeps the layout for the next start, beside any save under way; or, when a save under way
  // holds the layout as it stands, keeps nothing and lets that save finish, which a keep
  // beside it would only slow; or, when the file it was kept in before holds it as it stands,
  // names that file again. Each is noted on a disk first.
  explicit LayoutEnding(AppState& state);

  // Waits for the keep and the saves under way and notes what became of the layout: saved,
  // kept and where, or lost and why. A save that held the layout and failed leaves it to be
  // kept now.
  void finish();

 private:
  QPointer<AppState> state_;
  std::optional<QFuture<LayoutRecovery::Kept>> keeping_;
  std::optional<LayoutRecovery::Kept> keptAlready_;
};

}  // namespace glimra
