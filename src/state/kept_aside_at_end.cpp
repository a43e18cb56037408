#include "state/kept_aside_at_end.h"

#include <QFileInfo>
#include <QStringList>

#include "platform/user_defaults.h"
#include "state/ending_notes.h"

namespace glimra {
namespace {

// [{"file", "keptAs"}], in the order kept.
constexpr const char* kKeptAsideAtEndKey = EndingNotes::kKeptAsideAtEndKey;

}  // namespace

void noteKeptAsideAtEnd(UserDefaults& defaults, const QString& file, const QString& keptAs) {
  json::Value list = defaults.list(kKeptAsideAtEndKey).value_or(json::Value::array());
  json::Value entry = json::Value::object();
  entry["file"] = file.toStdString();
  entry["keptAs"] = keptAs.toStdString();
  list.push_back(std::move(entry));
  defaults.setValue(kKeptAsideAtEndKey, std::move(list));
}

QString takeKeptAsideAtEnd(UserDefaults& defaults) {
  const std::optional<json::Value> list = defaults.list(kKeptAsideAtEndKey);
  if (!list) return {};
  defaults.remove(kKeptAsideAtEndKey);
  QStringList lines;
  for (const json::Value& entry : *list) {
    const auto text = [&entry](const char* key) {
      const auto found = entry.find(key);
      return found != entry.end() && found->is_string()
                 ? QString::fromStdString(found->get<std::string>())
                 : QString();
    };
    const QString file = text("file");
    const QString keptAs = text("keptAs");
    if (file.isEmpty() || keptAs.isEmpty()) continue;
    lines.append(QStringLiteral("\u201C%1\u201D had been changed by another program as Glimra "
                                "ended; that file was kept as \u201C%2\u201D.")
                     .arg(QFileInfo(file).fileName(), keptAs));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace glimra
