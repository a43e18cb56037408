#pragma once

#include <QString>

namespace glimra {

// The texts of the About tab.

// The version with a "v" in front unless it already begins with a lower-case "v"; "v1.0.7"
// when the build names none.
QString aboutVersionString(const QString& version);
// The build number; "20260505" when the build names none.
QString aboutBuildString(const QString& build);
// "Glimra v2.3 (41)": what "Copy version" puts on the clipboard.
QString aboutCopyText(const QString& version, const QString& build);

// This build's own version and build number, as CMake configured them.
QString currentVersion();
QString currentBuild();

// The product's web site, and the host name its button shows.
inline constexpr const char* kProductWebSite = "https://glimra.app";

}  // namespace glimra
