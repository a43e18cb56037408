#include "state/layout_recovery.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <exception>
#include <functional>
#include <utility>

#include "model/session_document.h"
#include "platform/app_paths.h"
#include "platform/dialogs.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/document_file.h"

namespace glimra {
namespace {

// The layout the last run kept, or could not keep: {"title", "documentURL", "path"} or
// {"title", "documentURL", "failure"}.
constexpr const char* kRecoveredLayoutKey = "recoveredLayout";
constexpr int kMaxAttempts = 999;

// A name a file can have whatever the document's title holds.
QString fileNameFrom(QString title) {
  for (const QChar bad : {u'/', u'\\', u':', u'\0'}) title.replace(bad, u'-');
  return title.trimmed().isEmpty() ? QStringLiteral("Untitled") : title.trimmed();
}

// The longest start of `text` whose UTF-8 takes at most `bytes`, never cutting a letter.
QString withinBytes(const QString& text, qsizetype bytes) {
  qsizetype used = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    const qsizetype length = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    const qsizetype size = text.sliced(end, length).toUtf8().size();
    if (used + size > bytes) break;
    used += size;
    end += length;
  }
  return text.left(end);
}

QByteArray plainPreview() {
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The stages of a keep: copied on the main thread, written beside the layout writer's saves.
struct KeepJob {
  LayoutSaveSnapshot snapshot;
  LayoutRecovery::Kept kept;
  QString stamp;
  std::optional<QString> previous;  // the file the layout was kept in before
  QStringList folders;

  // Given up (`cancelled`, a save having ended first), it writes nothing more and leaves no
  // file of its own behind.
  LayoutRecovery::Kept run(const std::function<bool()>& cancelled) const {
    LayoutRecovery::Kept result = kept;
    SessionDocument document;
    try {
      document = snapshot.document();
    } catch (const std::exception& error) {
      result.failure = QString::fromUtf8(error.what());
      return result;
    }
    QStringList failures;
    const auto tryWrite = [&](const QString& path) {
      if (cancelled()) return false;
      try {
        QDir().mkpath(QFileInfo(path).absolutePath());  // a failure shows as the write's
        writeDocumentFile(document, path);
      } catch (const std::exception& error) {
        failures.append(QString::fromUtf8(error.what()));
        return false;
      }
      if (!cancelled()) return true;
      QFile::remove(path);
      return false;
    };
    if (previous && tryWrite(*previous)) {
      result.path = previous;
      return result;
    }
    for (const QString& folder : folders) {
      QString path;
      for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        path = folder + QLatin1Char('/') + LayoutRecovery::fileName(kept.title, stamp, attempt);
        if (!QFileInfo::exists(path)) break;
      }
      if (!tryWrite(path)) continue;
      // One kept file per layout.
      if (previous) QFile::remove(*previous);
      result.path = path;
      return result;
    }
    result.failure = failures.join(QLatin1Char('\n'));
    return result;
  }
};

}  // namespace

QString LayoutRecovery::folder() {
  return applicationDataDirectory() + QStringLiteral("/Recovered Layouts");
}

QString LayoutRecovery::stateFolder() {
  return applicationStateDirectory() + QStringLiteral("/Recovered Layouts");
}

QString LayoutRecovery::fileName(const QString& title, const QString& stamp, int attempt) {
  const QString number = attempt > 1 ? QStringLiteral(" %1").arg(attempt) : QString();
  // Room for the longest tail, so that every attempt shares the start.
  const qsizetype room =
      kMaxFileNameBytes -
      (QStringLiteral(" ") + stamp + QStringLiteral(" 999.glimra")).toUtf8().size();
  return withinBytes(fileNameFrom(title), room).trimmed() + QStringLiteral(" ") + stamp + number +
         QStringLiteral(".glimra");
}

QFuture<LayoutRecovery::Kept> LayoutRecovery::startKeeping(AppState& state) {
  KeepJob job;
  job.snapshot = state.layoutSaveSnapshot();
  // A plain sheet for the preview: the save that follows the next start draws the real one,
  // and drawing a large layout's would take much of the time the desktop leaves.
  job.snapshot.drawPreview = [] { return std::optional(plainPreview()); };
  job.kept.title = state.documentTitle();
  job.kept.documentURL = state.documentURL();
  job.stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
  job.previous = state.keptLayoutFile;
  job.folders.append(folder());
  if (state.documentURL()) job.folders.append(QFileInfo(*state.documentURL()).absolutePath());
  job.folders.append(stateFolder());
  // Not after the saves asked before: one held up by a slow disk would hold the keep up past
  // the time the desktop leaves, and the keep is what stands in for it.
  return state.layoutWriter().runApart([job = std::move(job)](QPromise<Kept>& promise) {
    promise.addResult(job.run([&promise] { return promise.isCanceled(); }));
  });
}

void LayoutRecovery::note(AppState& state, const Kept& kept) {
  json::Value note = json::Value::object();
  note["title"] = kept.title.toStdString();
  if (kept.documentURL) note["documentURL"] = kept.documentURL->toStdString();
  if (kept.path) {
    note["path"] = kept.path->toStdString();
    // Kept again: the open document's kept file is this one now.
    state.keptLayoutFile = kept.path;
  } else {
    note["failure"] = kept.failure.toStdString();
  }
  state.defaults().setValue(kRecoveredLayoutKey, std::move(note));
}

void LayoutRecovery::forget(AppState& state) {
  state.defaults().remove(kRecoveredLayoutKey);
}

QCoro::Task<void> LayoutRecovery::reopen(AppState& state, UndoManager* undoManager) {
  const std::optional<json::Value> note = state.defaults().object(kRecoveredLayoutKey);
  if (!note) co_return;
  const auto text = [&note](const char* key) {
    const auto found = note->find(key);
    return found != note->end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
  };
  const QString path = text("path");
  const QString title = text("title");
  const QString documentURL = text("documentURL");
  Alert alert;
  alert.style = Alert::Style::informational;
  alert.message = QStringLiteral("Glimra was ended before \u201C%1\u201D was saved.").arg(title);
  if (path.isEmpty()) {
    state.defaults().remove(kRecoveredLayoutKey);
    alert.informativeText =
        QStringLiteral("Its unsaved changes could not be kept:\n%1").arg(text("failure"));
    if (state.dialogs() != nullptr) state.dialogs()->runAlert(alert);
    co_return;
  }
  if (!QFileInfo::exists(path)) {
    state.defaults().remove(kRecoveredLayoutKey);
    co_return;
  }
  const QPointer<AppState> guard(&state);
  const bool opened = co_await state.openDocumentInBackground(path, undoManager, false);
  if (!guard) co_return;
  // Only now: a process ended while the file was read names it again at the next start.
  state.defaults().remove(kRecoveredLayoutKey);
  if (!opened) co_return;
  // As it was when the process ended: the layout's own file, changed since it was saved, so
  // that Save writes what the user would have saved and the questions before closing ask
  // about it.
  state.setDocumentURL(documentURL.isEmpty() ? std::nullopt : std::optional(documentURL));
  // The layout's own file was last saved by the run before: as it is now, it is the layout's.
  if (!documentURL.isEmpty()) state.layoutWriter().knowAsItIs(documentURL);
  state.setLastSaved(std::nullopt);
  state.setDocumentModified(true);
  state.keptLayoutFile = path;
  if (state.dialogs() == nullptr) co_return;
  alert.informativeText =
      QStringLiteral("The layout was kept as \u201C%1\u201D and is open as an unsaved document.")
          .arg(QDir::toNativeSeparators(path));
  state.dialogs()->runAlert(alert);
}

}  // namespace glimra
