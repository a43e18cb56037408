/*
 * Keeps the list of sheet backgrounds as values: stored text is decoded into entries, entries are
 * added and sorted, and the result is encoded again. A change runs from storedBackgroundLibrary
 * through addBackgroundImages or ensureBackgroundInLibrary to storeBackgroundLibrary. The
 * functions share no state, so a list returned by an add is lost unless the caller stores it.
 */
#include "library/background_library.h"

#include <QDateTime>
#include <QString>
#include <algorithm>

#include "platform/file_name_order.h"
#include "platform/user_defaults.h"

namespace glimra {
namespace {

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 kReferenceDateMsecs = 978307200000;

// The last component of the path without its extension: "Sky.Blue.png" gives "Sky.Blue". A
// leading dot starts a hidden file's name rather than an extension, and a trailing one
// leaves no extension to remove.
std::string nameOfFile(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // The size test leaves "/" as it is; cutting after its slash would give an empty name.
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos && path.size() > 1) {
    path.remove_prefix(slash + 1);
  }
  const auto dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && dot + 1 < path.size()) path = path.substr(0, dot);
  return std::string(path);
}

// Paths are compared as exact text, so two spellings of the same file count as two entries.
bool isListed(const std::vector<BackgroundLibraryItem>& items, const std::string& path) {
  return std::any_of(items.begin(), items.end(),
                     [&path](const BackgroundLibraryItem& item) { return item.path == path; });
}

}  // namespace

std::vector<BackgroundLibraryItem> decodeBackgroundLibrary(std::string_view text) {
  json::Value list;
  try {
    list = json::parse(text);
  } catch (const json::DecodeError&) {
    return {};
  }
  if (!list.is_array()) return {};
  std::vector<BackgroundLibraryItem> items;
  items.reserve(list.size());
  for (const json::Value& entry : list) {
    try {
      // An entry that fails to decode throws before push_back runs, so nothing half read gets into
      // the list.
      items.push_back(BackgroundLibraryItem::fromJson(entry));
    } catch (const json::DecodeError&) {
      // Dropped alone: the other entries are still good and the next write keeps them.
    }
  }
  return items;
}

std::string encodeBackgroundLibrary(const std::vector<BackgroundLibraryItem>& items) {
  return json::writeCompact(json::encode(items));
}

std::vector<BackgroundLibraryItem> addBackgroundImages(const std::vector<std::string>& paths,
                                                       std::vector<BackgroundLibraryItem> items,
                                                       double addedAt) {
  for (const std::string& path : paths) {
    if (isListed(items, path)) continue;
    items.push_back(
        {.id = Uuid::random(), .name = nameOfFile(path), .path = path, .addedAt = addedAt});
  }
  const FileNameOrder before;
  // New entries were pushed at the end, so with a stable sort one that shares its name with an
  // older entry lands after it.
  std::stable_sort(items.begin(), items.end(),
                   [&before](const BackgroundLibraryItem& a, const BackgroundLibraryItem& b) {
                     return before(QString::fromStdString(a.name), QString::fromStdString(b.name));
                   });
  return items;
}

std::vector<BackgroundLibraryItem> addBackgroundImages(const std::vector<std::string>& paths,
                                                       std::vector<BackgroundLibraryItem> items) {
  return addBackgroundImages(paths, std::move(items), backgroundTimestampNow());
}

std::vector<BackgroundLibraryItem> ensureBackgroundInLibrary(
    const std::string& path, std::vector<BackgroundLibraryItem> items) {
  // The empty path stands for no background and must be stopped here, since addBackgroundImages
  // does not test for it and would list it.
  if (path.empty() || isListed(items, path)) return items;
  return addBackgroundImages({path}, std::move(items));
}

double backgroundTimestampNow() {
  // The subtraction is done in whole milliseconds and only the result is divided, as a double, so
  // the fraction stays: 1500 ms past the reference date gives 1.5.
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch() - kReferenceDateMsecs) / 1000.0;
}

std::vector<BackgroundLibraryItem> storedBackgroundLibrary(const UserDefaults& defaults) {
  // A default that was never set and one with damaged text both come out as an empty list, so a
  // caller cannot tell them apart.
  return decodeBackgroundLibrary(defaults.text(kBackgroundLibraryItemsKey).value_or("[]"));
}

void storeBackgroundLibrary(UserDefaults& defaults,
                            const std::vector<BackgroundLibraryItem>& items) {
  defaults.setText(kBackgroundLibraryItemsKey, encodeBackgroundLibrary(items));
}

}  // namespace glimra
