#pragma once

#include <QString>
#include <optional>

#include "platform/cancel_token.h"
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
// them, else a copy with the file's time, which stops once `stop` is cancelled (the process is
// ending) and then leaves nothing. One such name per version of the file: where one of its dated
// names has its stamp already (a file that could not be rewritten since, a read-only one), that
// one, and nothing is made. Nothing when neither could be made.
std::optional<KeptCopy> keepCopyAside(const QString& path, const CancelToken& stop = {});

// Why a file another program put at `path` was not written over: it could not be moved aside.
FileError notMovedAside(const QString& path);

}  // namespace glimra
