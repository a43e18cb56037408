#include "platform/debug_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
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
    // One rename replaces the previous log at once. When it fails the log is left to grow
    // rather than lose the previous one to a remove on every later line.
    const QByteArray from = QFile::encodeName(path);
    const QByteArray previous = QFile::encodeName(path + QStringLiteral(".1"));
    ::rename(from.constData(), previous.constData());
  }
  if (!QDir().mkpath(QFileInfo(path).path())) return;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(text);
}

}  // namespace glimra
