/*
 * Edits the stored background list and the default path, which are two separate settings linked
 * only by the path text. The functions keep no state: each reads the defaults it is given and
 * writes back what changed. Adding and removing also adjust the default, so callers need not do so
 * themselves.
 */
#include "ui/settings/backgrounds_settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <algorithm>

#include "library/background_library.h"
#include "platform/user_defaults.h"

namespace glimra {

namespace {

bool isAcceptedImage(const std::string& path) {
  // Just the text after the last dot counts, and the file is not opened: "a.b.JPG" passes, a name
  // without an extension does not.
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  return suffix == u"png" || suffix == u"jpg" || suffix == u"jpeg" || suffix == u"heic";
}

}  // namespace

void setDefaultBackgroundPath(UserDefaults& defaults, const std::string& path) {
  defaults.setText(kDefaultBackgroundPathKey, path);
}

void addBackgrounds(UserDefaults& defaults, const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  std::copy_if(paths.begin(), paths.end(), std::back_inserter(kept), isAcceptedImage);
  storeBackgroundLibrary(defaults, addBackgroundImages(kept, storedBackgroundLibrary(defaults)));
  // An existing default is left alone; the first accepted path, not the first path given, fills an
  // empty one.
  if (defaultBackgroundPath(defaults).empty() && !kept.empty()) {
    setDefaultBackgroundPath(defaults, kept.front());
  }
}

void removeBackground(UserDefaults& defaults, const BackgroundLibraryItem& item) {
  std::vector<BackgroundLibraryItem> items = storedBackgroundLibrary(defaults);
  // Entries are matched by ID, while the default below is matched by path, since the path is all
  // that the default setting stores.
  std::erase_if(items, [&](const BackgroundLibraryItem& entry) { return entry.id == item.id; });
  storeBackgroundLibrary(defaults, items);
  if (defaultBackgroundPath(defaults) == item.path) {
    // Removing the default A from A, B, C makes B the default; removing the last entry clears it.
    setDefaultBackgroundPath(defaults, items.empty() ? std::string() : items.front().path);
  }
}

void ensureDefaultInLibrary(UserDefaults& defaults) {
  const std::vector<BackgroundLibraryItem> items = storedBackgroundLibrary(defaults);
  const std::vector<BackgroundLibraryItem> ensured =
      ensureBackgroundInLibrary(defaultBackgroundPath(defaults), items);
  // An unchanged list is not written back, so merely calling this causes no needless write.
  if (ensured != items) storeBackgroundLibrary(defaults, ensured);
}

std::optional<Uuid> selectedBackgroundID(const UserDefaults& defaults,
                                         const std::vector<BackgroundLibraryItem>& items) {
  const std::string path = defaultBackgroundPath(defaults);
  for (const BackgroundLibraryItem& item : items) {
    if (item.path == path) return item.id;
  }
  // Reached when no entry carries the default path, so no card is marked as selected.
  return std::nullopt;
}

void revealInFileBrowser(const QString& path) {
  // ShowItems expects URIs rather than plain paths.
  const QString url = QUrl::fromLocalFile(path).toString();
  const bool asked = QProcess::startDetached(
      QStringLiteral("dbus-send"),
      {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
       QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
       QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
       QStringLiteral("array:string:") + url, QStringLiteral("string:")});
  // The containing folder is opened instead when dbus-send cannot be started.
  if (!asked) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace glimra
