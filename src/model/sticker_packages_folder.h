#pragma once

#include <QString>

namespace glimra {

// Where this run keeps the files of stickers taken out of packages and documents: the
// application's data folder plus "StickerPackages". Emptied once at each start, so it only
// ever holds what the current run has materialised.

// Makes sure the folder exists; throws FileError when it cannot be made.
QString stickerPackagesDirectory();

// Removes everything in the folder, ignoring what cannot be removed.
void clearStickerPackagesDirectory();

}  // namespace glimra
