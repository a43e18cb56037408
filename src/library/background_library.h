#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/background_library_item.h"

namespace glimra {

class UserDefaults;

// The list of sheet backgrounds lives as compact JSON text in one user default; the path of
// the global default background in another. Neither is registered: readers supply the
// fallbacks ("[]" and the empty text, which means no default background).
inline constexpr std::string_view kBackgroundLibraryItemsKey = "backgroundLibraryItems";
inline constexpr std::string_view kDefaultBackgroundPathKey = "defaultBackgroundPath";

// The list operations are pure functions on values, called on the main thread. A writer
// reads the stored text, decodes it, applies one change, encodes it and writes the whole
// text back, so no copy of the list outlives one change.

// The entries of the stored text. Never fails: text that is not a JSON array reads as the
// empty list, and an entry that cannot be read is left out on its own, so one damaged entry
// does not cost the user every other background at the next write.
std::vector<BackgroundLibraryItem> decodeBackgroundLibrary(std::string_view text);

// Compact JSON text of the list; "[]" for the empty list.
std::string encodeBackgroundLibrary(const std::vector<BackgroundLibraryItem>& items);

// The list with one new entry for each path not yet listed (including paths added earlier
// in the same call), named after its file, then the whole list sorted by name in the file
// browser's order, equal names keeping their order. `addedAt` stamps the new entries.
std::vector<BackgroundLibraryItem> addBackgroundImages(const std::vector<std::string>& paths,
                                                       std::vector<BackgroundLibraryItem> items,
                                                       double addedAt);
std::vector<BackgroundLibraryItem> addBackgroundImages(const std::vector<std::string>& paths,
                                                       std::vector<BackgroundLibraryItem> items);

// The list with an entry for `path` added (and re-sorted) when the path is not empty and not
// yet listed; otherwise the list unchanged.
std::vector<BackgroundLibraryItem> ensureBackgroundInLibrary(
    const std::string& path, std::vector<BackgroundLibraryItem> items);

// Now, in seconds since 1 January 2001 00:00 UTC.
double backgroundTimestampNow();

// The list stored in `defaults`, and the writing of a whole list back.
std::vector<BackgroundLibraryItem> storedBackgroundLibrary(const UserDefaults& defaults);
void storeBackgroundLibrary(UserDefaults& defaults,
                            const std::vector<BackgroundLibraryItem>& items);

}  // namespace glimra
