#include "model/sticker_packages_folder.h"

#include <QDir>

#include "platform/app_paths.h"
#include "platform/file_io.h"

namespace glimra {

QString stickerPackagesDirectory() {
  const QString path = applicationDataDirectory() + QStringLiteral("/StickerPackages");
  if (!QDir().mkpath(path)) throw FileError("Could not create the folder \u201C" + path.toStdString() + "\u201D");
  return path;
}

void clearStickerPackagesDirectory() {
  QString path;
  try {
    path = stickerPackagesDirectory();
  } catch (const FileError&) {
    return;
  }
  QDir folder(path);
  const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir() && !entry.isSymLink()) {
      QDir(entry.filePath()).removeRecursively();
    } else {
      folder.remove(entry.fileName());
    }
  }
}

}  // namespace glimra
