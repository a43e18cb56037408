#pragma once

#include <QString>

namespace glimra {

// A folder of the application's own emptied without holding up what writes into it: its whole
// content is moved out of the way at once, with one rename, under the folder's name followed by
// ".set-aside-" and a unique part, so that whatever is written into the folder from then on is
// safe from the removal, which follows on a worker, or at the next start for a run that ended
// first.

// Moves the folder at `path` aside and makes it again, empty; a folder that cannot be renamed
// is emptied in place instead. Nothing when there is no folder.
void setFolderAside(const QString& path);

// Removes what was set aside from the folder at `path`, also by an earlier run, ignoring what
// cannot be removed. Slow with many files: for a worker.
void removeFoldersSetAside(const QString& path);

}  // namespace glimra
