/*
 * Ties the general set-aside helpers to one folder under the application's data directory. Working
 * out the path creates nothing; only asking for the directory does.
 */
#include "model/sticker_packages_folder.h"

#include <QDir>

#include "platform/app_paths.h"
#include "platform/file_io.h"
#include "platform/set_aside_folder.h"

namespace glimra {
namespace {

QString stickerPackagesPath() {
  return applicationDataDirectory() + QStringLiteral("/StickerPackages");
}

}  // namespace

QString stickerPackagesDirectory() {
  const QString path = stickerPackagesPath();
  if (!QDir().mkpath(path))
    throw FileError("Could not create the folder \u201C" + path.toStdString() + "\u201D");
  return path;
}

void setAsideStickerPackagesDirectory() {
  setFolderAside(stickerPackagesPath());
}

void removeSetAsideStickerPackages() {
  removeFoldersSetAside(stickerPackagesPath());
}

void clearStickerPackagesDirectory() {
  // The order matters: the removal takes only what has already been moved aside.
  setAsideStickerPackagesDirectory();
  removeSetAsideStickerPackages();
}

}  // namespace glimra
