/*
 * Builds the three per-user folders by one rule: an absolute path in the XDG variable wins,
 * otherwise a fixed folder below home, with "/Glimra" appended to either.
 */
#include "platform/app_paths.h"

#include <QDir>

namespace glimra {
namespace {

// XDG says a relative value is invalid and must be ignored.
QString xdgBase(const char* variable, const QString& fallbackBelowHome) {
  const QString value = qEnvironmentVariable(variable);
  // An unset variable reads as empty and falls back too; cleanPath drops a trailing slash, so
  // "/data/" ends as "/data/Glimra".
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

}  // namespace

QString applicationDataDirectory() {
  return xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Glimra");
}

QString applicationConfigDirectory() {
  return xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Glimra");
}

QString applicationStateDirectory() {
  return xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/Glimra");
}

}  // namespace glimra
