#pragma once

#include <QString>
#include <optional>

#include "platform/file_fingerprint.h"
#include "platform/file_io.h"

namespace glimra {

// Moves the file at `path` out of the way, to a name of its own beside it: its name with the
// date and time, and a number when that is taken too (see renameToDatedName: a name taken
// meanwhile is never replaced), so that what it holds is kept for the user. A link at `path` is
// left as it is and the file it leads to moved, beside that file. The path it now has; nothing when
// it could not be moved.
std::optional<QString> setFileAside(const QString& path);
// The same for the file at `from`, kept under a dated name made from `namedAfter` and beside it:
// another program's file that a write swapped out of its owner's name.
std::optional<QString> setFileAsideAs(const QString& from, const QString& namedAfter);

// A file kept beside the file it was made from, under one of that file's dated names.
struct KeptCopy {
  QString path;
  // Kept before (by an earlier start) of the file as it is still: nothing was made now.
  bool keptBefore = false;
};

// Gives the file at `path` a dated name beside it too, as setFileAside would, and leaves it where
// it is: for a file about to be rewritten without something the user may want back (a second
// library appended to the first). A second name for the same file where the file system has
// them, else a copy with the file's time. One such name per version of the file: where one of
// its dated names has its stamp already (a file that could not be rewritten since, a read-only
// one), that one, and nothing is made. Nothing when neither could be made.
std::optional<KeptCopy> keepCopyAside(const QString& path);

// Before Glimra writes over or removes its own file at `path`, which it last read or wrote as
// `known` (nothing when it never did): moves a file another program put there since out of the
// way, so that nothing is lost. What may simply be replaced: nothing, something that is not a
// file (the write fails on it), the file as known, and the same bytes under a new stamp (the
// file touched, or written again as it was), which `known` then takes. Gives where a file was
// kept, and forgets `known`; nothing when none had to be. Throws FileError when one could not
// be moved. `byStamp` when only the stamp of `known` is known (a file seen at a name just
// chosen): a file with another stamp is then kept whatever its bytes.
std::optional<QString> setAsideIfChangedElsewhere(const QString& path,
                                                  std::optional<FileFingerprint>& known,
                                                  bool byStamp = false);

// Why a file another program put at `path` was not written over: it could not be moved aside.
FileError notMovedAside(const QString& path);

}  // namespace glimra
