/*
 * Stores, in the user defaults, a list of files moved aside while the process was ending, and
 * turns it into text at the next start. Noting appends one entry; taking removes the whole list
 * and words its entries with keptAsideText, as an alert would have.
 */
#include "state/kept_aside_at_end.h"

#include <QStringList>

#include "platform/user_defaults.h"
#include "state/ending_notes.h"
#include "state/kept_aside_teller.h"

namespace glimra {
namespace {

// [{"file", "keptAs", "saved"}], in the order kept.
constexpr const char* kKeptAsideAtEndKey = EndingNotes::kKeptAsideAtEndKey;

}  // namespace

void noteKeptAsideAtEnd(UserDefaults& defaults, const QString& file, const QString& keptAs,
                        bool saved) {
  // The list is read, extended and written back whole, so earlier entries stay and keep their
  // order.
  json::Value list = defaults.list(kKeptAsideAtEndKey).value_or(json::Value::array());
  json::Value entry = json::Value::object();
  entry["file"] = file.toStdString();
  entry["keptAs"] = keptAs.toStdString();
  entry["saved"] = saved;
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
    // A missing or non-string name reads as empty and drops the entry, without a blank line in the
    // result.
    if (file.isEmpty() || keptAs.isEmpty()) continue;
    const auto saved = entry.find("saved");
    lines.append(keptAsideText(file, keptAs,
                               saved != entry.end() && saved->is_boolean() && saved->get<bool>()));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace glimra
