#pragma once

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QString>
#include <optional>

namespace glimra {

class AppState;
class DocumentFiles;
class UndoManager;

// A layout that could not be saved the ordinary way because the process was told to end
// (the desktop logging out, say) with nobody there to answer "Save changes?": it is written
// to a file of its own, and the next start opens it under the layout's own title and file,
// marked modified, and says where the kept file is, or that the layout could not be kept.
//
// One kept file per layout: a layout kept again replaces its file, which goes once the
// layout is saved or its changes are given up. Kept files stay out of Open Recent.
//
// Held by the open document's files, whose writer writes the keep and which know the file the
// layout was kept in; the note for the next start goes to the state's settings.
class LayoutRecovery {
 public:
  // Where a layout was kept, or why it could not be.
  struct Kept {
    QString title;
    std::optional<QString> documentURL;  // the layout's own file, if it had one
    std::optional<QString> path;         // the kept file
    QString failure;                     // why nothing was kept, when no path
  };

  LayoutRecovery(AppState& state, DocumentFiles& files) : state_(state), files_(files) {}
  LayoutRecovery(const LayoutRecovery&) = delete;
  LayoutRecovery& operator=(const LayoutRecovery&) = delete;

  // The folder the kept layouts are written to when the data folder takes them.
  static QString folder();
  // Where they go when it does not and the layout has no folder of its own that does.
  static QString stateFolder();

  // Copies the open layout now and writes it on the state's layout writer, beside any save
  // under way rather than after it: over the file it was kept in before, else to a new file in the
  // first folder that takes it of `folder()`, the layout's own folder and `stateFolder()`,
  // "<title> <date time>.glimra" with a number when that is taken, a name no other file can
  // take from it meanwhile.
  // Where it writes is noted first, so that a process killed at any step of the keep leaves
  // the next start what it needs to find the layout; `note` or `forget` replaces that note.
  QFuture<Kept> startKeeping();
  // Notes for the next start where the layout is, or that it could not be kept, and its own
  // file as the writes so far last read or wrote it, to tell another program's version put
  // there meanwhile from the layout's own.
  void note(const Kept& kept);
  // A save that ended before or after the keep left nothing unsaved: the note goes, as the
  // kept file went with the save.
  void forget();
  // Keeps nothing: the save to `path` under way holds the layout as it stands. Noted, on a
  // disk, with the file as known before that save, so that the next start tells a save cut off
  // with the process (the file still as it was) from one that ended.
  void noteSaving(const QString& path);
  // Keeps nothing: the file at `path`, which the layout was kept in before, holds it as it
  // stands. Noted, on a disk, as a keep there.
  Kept noteKeptIn(const QString& path);

  // The layout the last run kept, if any, opened under its own title and file (untitled when
  // it had none) and marked modified, and an alert that says where its kept file is (or, when
  // it is saved automatically, the file it is saved to); or the alert that it could not be
  // kept. A keep the process was killed in the middle of counts as kept when its file is whole,
  // and the file is removed when it is not, as are the empty files that held names for it. Files
  // left under a temporary name in the folders of kept layouts go. The note goes once the layout is
  // open again. Files the saves at the end moved out of another program's way (noteKeptAsideAtEnd)
  // are told in that alert, or in one of their own.
  QCoro::Task<void> reopen(UndoManager* undoManager);

 private:
  // The kept layout reopened, its alert saying `alsoTell` too; whether an alert was shown.
  QCoro::Task<bool> reopenLayout(UndoManager* undoManager, QString alsoTell);

  AppState& state_;
  DocumentFiles& files_;
};

}  // namespace glimra
