/*
 * Turns the version and build number into the strings the About tab shows, with fixed fallbacks
 * for empty input, and joins them into one line for copying.
 */
#include "ui/settings/about_texts.h"

#include "ui/settings/build_info.h"

namespace glimra {

QString aboutVersionString(const QString& version) {
  const QString text = version.isEmpty() ? QStringLiteral("1.0.7") : version;
  return text.startsWith(u'v') ? text : QStringLiteral("v") + text;
}

QString aboutBuildString(const QString& build) {
  return build.isEmpty() ? QStringLiteral("20260505") : build;
}

QString aboutCopyText(const QString& version, const QString& build) {
  // With both arguments empty this gives "Glimra v1.0.7 (20260505)".
  return QStringLiteral("Glimra ") + aboutVersionString(version) + QStringLiteral(" (") +
         aboutBuildString(build) + u')';
}

QString currentVersion() {
  return QString::fromUtf8(build_info::version);
}

QString currentBuild() {
  return QString::fromUtf8(build_info::build);
}

}  // namespace glimra
