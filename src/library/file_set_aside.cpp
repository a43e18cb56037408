/*
 * Renames a file to the first free time-stamped name in its own folder.
 */
#include "library/file_set_aside.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace glimra {

std::optional<QString> setFileAside(const QString& path) {
  const QFileInfo info(path);
  const QString stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
  QString aside;
  for (int attempt = 1;; ++attempt) {
    // The first try has no number; the second puts " 2" between the time and the extension.
    const QString suffix = attempt == 1 ? QString() : QStringLiteral(" %1").arg(attempt);
    aside = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char(' ') +
            stamp + suffix + QLatin1Char('.') + info.suffix();
    if (!QFileInfo::exists(aside)) break;
  }
  // QFile::rename does not overwrite, so a name taken since the test above makes the move fail and
  // leaves both files as they were.
  if (!QFile::rename(path, aside)) return std::nullopt;
  return aside;
}

}  // namespace glimra
