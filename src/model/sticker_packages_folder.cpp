#include "model/sticker_packages_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "platform/app_paths.h"
#include "platform/file_io.h"

namespace glimra {

QString stickerPackagesDirectory() {
  const QString path = applicationDataDirectory() + QStringLiteral("/StickerPackages");
  if (!QDir().mkpath(path))
    throw FileError("Could not create the folder \u201C" + path.toStdString() + "\u201D");
  return path;
}

namespace {

const QString kSetAsidePrefix = QStringLiteral("StickerPackages.set-aside-");

}  // namespace

void setAsideStickerPackagesDirectory() {
  const QString data = applicationDataDirectory();
  const QString path = data + QStringLiteral("/StickerPackages");
  if (!QFileInfo::exists(path)) return;
  const QString aside = data + u'/' + kSetAsidePrefix + QUuid::createUuid().toString(QUuid::Id128);
  // A folder that cannot be renamed is emptied in place instead, as before.
  if (!QDir().rename(path, aside)) {
    QDir(path).removeRecursively();
  }
  QDir().mkpath(path);
}

void removeSetAsideStickerPackages() {
  QDir data(applicationDataDirectory());
  const auto asides = data.entryInfoList({kSetAsidePrefix + u'*'},
                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& aside : asides) {
    if (!aside.isSymLink()) QDir(aside.filePath()).removeRecursively();
  }
}

void clearStickerPackagesDirectory() {
  setAsideStickerPackagesDirectory();
  removeSetAsideStickerPackages();
}

}  // namespace glimra
