/*
 * Empties a folder in two steps that share no state: a rename to a sibling under a fixed prefix,
 * then a search of the parent for that prefix, which also finds leftovers of earlier calls.
 */
#include "platform/set_aside_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace glimra {
namespace {

QString setAsidePrefix(const QString& path) {
  return QFileInfo(path).fileName() + QStringLiteral(".set-aside-");
}

}  // namespace

void setFolderAside(const QString& path) {
  const QFileInfo folder(path);
  if (!folder.exists()) return;
  const QString aside = folder.absolutePath() + u'/' + setAsidePrefix(path) +
                        QUuid::createUuid().toString(QUuid::Id128);
  if (!QDir().rename(path, aside)) QDir(path).removeRecursively();
  QDir().mkpath(path);
}

void removeFoldersSetAside(const QString& path) {
  const QFileInfo folder(path);
  const QDir parent(folder.absolutePath());
  const auto asides = parent.entryInfoList({setAsidePrefix(path) + u'*'},
                                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& aside : asides) {
    // The listing includes links to folders, and removing through one would delete what it names.
    if (!aside.isSymLink()) QDir(aside.filePath()).removeRecursively();
  }
}

}  // namespace glimra
