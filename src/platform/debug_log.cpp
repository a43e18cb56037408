#include "platform/debug_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "platform/app_paths.h"

namespace glimra {

QString debugLogPath() {
  return applicationStateDirectory() + QStringLiteral("/debug.log");
}

void logDebugLine(std::string_view line) {
  static std::mutex mutex;
  QByteArray text = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
  text.append(' ');
  text.append(line.data(), static_cast<qsizetype>(line.size()));
  text.append('\n');

  const std::lock_guard lock(mutex);
  const QString path = debugLogPath();
  if (QFileInfo(path).size() > kDebugLogLimit) {
    const QString previous = path + QStringLiteral(".1");
    QFile::remove(previous);
    QFile::rename(path, previous);
  }
  if (!QDir().mkpath(QFileInfo(path).path())) return;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(text);
}

}  // namespace glimra
