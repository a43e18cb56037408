#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

namespace glimra {

class AppState;
class UndoManager;

// A layout that could not be saved the ordinary way because the process was told to end
// (the desktop logging out, say) with nobody there to answer "Save changes?": it is written
// to a file of its own in the data folder, and the next start opens it as an unsaved document
// and says where the file is.
class LayoutRecovery {
 public:
  // The folder the recovered layouts are written to.
  static QString folder();

  // Writes the open document's layout to a new file in `folder()` and notes it for the next
  // start; gives its path. Throws FileError.
  static QString keep(AppState& state);

  // The layout the last run kept, if any, opened as an unsaved, untitled document, and an
  // alert that says where its file is. The note goes whether or not it opens: the file stays
  // where the alert said.
  static QCoro::Task<void> reopen(AppState& state, UndoManager* undoManager);
};

}  // namespace glimra
