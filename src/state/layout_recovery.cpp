#include "state/layout_recovery.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "platform/app_paths.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"

namespace glimra {
namespace {

// The layout the last run kept: {"path": ..., "title": ...}.
constexpr const char* kRecoveredLayoutKey = "recoveredLayout";

// A name a file can have whatever the document's title holds.
QString fileNameFrom(QString title) {
  for (const QChar bad : {u'/', u'\\', u':', u'\0'}) title.replace(bad, u'-');
  return title.trimmed().isEmpty() ? QStringLiteral("Untitled") : title.trimmed();
}

}  // namespace

QString LayoutRecovery::folder() {
  return applicationDataDirectory() + QStringLiteral("/Recovered Layouts");
}

QString LayoutRecovery::keep(AppState& state) {
  const QString stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
  const QString base =
      folder() + QLatin1Char('/') + fileNameFrom(state.documentTitle()) + QLatin1Char(' ') + stamp;
  QString path = base + QStringLiteral(".glimra");
  for (int attempt = 2; QFileInfo::exists(path); ++attempt) {
    path = base + QStringLiteral(" %1.glimra").arg(attempt);
  }
  QDir().mkpath(folder());  // a failure shows as the write's
  state.layoutSaveSnapshot().write(path);
  json::Value note = json::Value::object();
  note["path"] = path.toStdString();
  note["title"] = state.documentTitle().toStdString();
  state.defaults().setValue(kRecoveredLayoutKey, std::move(note));
  return path;
}

QCoro::Task<void> LayoutRecovery::reopen(AppState& state, UndoManager* undoManager) {
  const std::optional<json::Value> note = state.defaults().object(kRecoveredLayoutKey);
  if (!note) co_return;
  state.defaults().remove(kRecoveredLayoutKey);
  const auto text = [&note](const char* key) {
    const auto found = note->find(key);
    return found != note->end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
  };
  const QString path = text("path");
  const QString title = text("title");
  if (path.isEmpty() || !QFileInfo::exists(path)) co_return;
  const QPointer<AppState> guard(&state);
  if (!co_await state.openDocumentInBackground(path, undoManager) || !guard) co_return;
  // Unsaved, as it was when the process ended: nothing writes over the kept file, and the
  // questions before closing ask about it.
  state.setDocumentURL(std::nullopt);
  state.setLastSaved(std::nullopt);
  state.setDocumentModified(true);
  if (state.dialogs() == nullptr) co_return;
  Alert alert;
  alert.style = Alert::Style::informational;
  alert.message = QStringLiteral("Glimra was ended before \u201C%1\u201D was saved.").arg(title);
  alert.informativeText =
      QStringLiteral("The layout was kept as \u201C%1\u201D and is open as an unsaved document.")
          .arg(QDir::toNativeSeparators(path));
  state.dialogs()->runAlert(alert);
}

}  // namespace glimra
