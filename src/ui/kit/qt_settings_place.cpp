#include "ui/kit/qt_settings_place.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <QFile>
#include <QSettings>
#include <QString>

namespace glimra {
namespace {

bool onMemoryFileSystem(const QString& folder) {
  struct statfs info {};
  if (::statfs(QFile::encodeName(folder).constData(), &info) != 0) return false;
  return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

QString qtSettingsFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && onMemoryFileSystem(runtime)) {
    return runtime + QStringLiteral("/glimra-qt-settings");
  }
  // A folder under a file, which nobody can make: Qt finds no settings there, and refuses its
  // writes before it opens, locks or syncs anything.
  return QStringLiteral("/dev/null/glimra-qt-settings");
}

}  // namespace

void keepQtSettingsOffTheDisk() {
  const QString folder = qtSettingsFolder();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

}  // namespace glimra
