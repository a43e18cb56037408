#pragma once

#include <QString>
#include <QStringList>

namespace glimra {

class UserDefaults;

// The documents last opened or saved, for the Open Recent menu: absolute paths, most recent
// first, each once, at most kMaxRecentDocuments, kept in the user defaults.
inline constexpr int kMaxRecentDocuments = 10;

void noteRecentDocument(UserDefaults& defaults, const QString& path);
// Only the files that still exist.
QStringList recentDocuments(const UserDefaults& defaults);
void clearRecentDocuments(UserDefaults& defaults);

}  // namespace glimra
