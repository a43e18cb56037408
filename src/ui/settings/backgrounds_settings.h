#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "library/background_library_item.h"
#include "model/sheet_background_path.h"

namespace glimra {

class UserDefaults;

// The backgrounds tab's changes of the background library, each one read, change and write
// of the two user defaults.

// Adds the PNG, JPEG and HEIC files among `paths` (by extension, any case) and, when no
// default is set and one was kept, makes the first kept file the default. The list is
// written back (re-sorted) even when nothing was kept.
void addBackgrounds(UserDefaults& defaults, const std::vector<std::string>& paths);
// Removes the entry; when it was the default, the first remaining entry becomes the default
// (or none). The image file is not touched.
void removeBackground(UserDefaults& defaults, const BackgroundLibraryItem& item);
// Adds the default background to the list when no entry carries its path.
void ensureDefaultInLibrary(UserDefaults& defaults);
// The entry whose path is the default background's.
std::optional<Uuid> selectedBackgroundID(const UserDefaults& defaults,
                                         const std::vector<BackgroundLibraryItem>& items);

void setDefaultBackgroundPath(UserDefaults& defaults, const std::string& path);

// Opens the desktop's file browser with the file selected, else its folder.
void revealInFileBrowser(const QString& path);

}  // namespace glimra
