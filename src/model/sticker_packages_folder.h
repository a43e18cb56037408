#pragma once

#include <QString>

namespace glimra {

// Where this run keeps the files of stickers taken out of packages and documents: the
// application's data folder plus "StickerPackages". Emptied once at each start, so it only
// ever holds what the current run has materialised.

// Makes sure the folder exists; throws FileError when it cannot be made.
QString stickerPackagesDirectory();

// Moves the folder's whole content out of the way at once (a rename), so that whatever is
// written into the folder from now on is safe from the removal that follows; the content set
// aside waits for removeSetAsideStickerPackages.
void setAsideStickerPackagesDirectory();

// Removes what was set aside, also by an earlier run that ended before it could, ignoring what
// cannot be removed. Slow with many files: for a worker.
void removeSetAsideStickerPackages();

// Both of the above in one go.
void clearStickerPackagesDirectory();

}  // namespace glimra
