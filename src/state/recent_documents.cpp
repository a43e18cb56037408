/*
 * Keeps the recent list as a JSON array of path strings under one defaults key. Reading and noting
 * share existingRecentDocuments, so noting a document also drops stored entries whose files are
 * gone.
 */
#include "state/recent_documents.h"

#include <QFileInfo>

#include "platform/user_defaults.h"

namespace glimra {
namespace {

constexpr std::string_view kRecentDocumentsKey = "recentDocumentPaths";

QStringList existingRecentDocuments(const UserDefaults& defaults) {
  QStringList paths;
  const auto list = defaults.list(kRecentDocumentsKey);
  if (!list) return paths;
  for (const auto& entry : *list) {
    if (!entry.is_string()) continue;
    const QString path = QString::fromStdString(entry.get<std::string>());
    if (!paths.contains(path) && QFileInfo(path).isFile()) paths.append(path);
    // Skipped entries do not count towards the limit, so valid ones further down can fill their
    // places.
    if (paths.size() == kMaxRecentDocuments) break;
  }
  return paths;
}

}  // namespace

void noteRecentDocument(UserDefaults& defaults, const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList paths = existingRecentDocuments(defaults);
  // Removing before prepending moves a known path to the front: noting C in A, B, C stores C, A,
  // B.
  paths.removeAll(absolute);
  paths.prepend(absolute);
  while (paths.size() > kMaxRecentDocuments) paths.removeLast();
  json::Value list = json::Value::array();
  for (const QString& entry : paths) list.push_back(entry.toStdString());
  defaults.setValue(kRecentDocumentsKey, std::move(list));
}

QStringList recentDocuments(const UserDefaults& defaults) {
  return existingRecentDocuments(defaults);
}

void clearRecentDocuments(UserDefaults& defaults) {
  defaults.remove(kRecentDocumentsKey);
}

}  // namespace glimra
