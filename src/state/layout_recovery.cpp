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
#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

#include "model/session_document.h"
#include "platform/app_paths.h"
#include "platform/app_pools.h"
#include "platform/dated_file_name.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"
#include "state/document_file.h"
#include "state/document_files.h"
#include "state/ending_notes.h"
#include "state/kept_aside_at_end.h"

namespace glimra {
namespace {

// The layout the last run kept, or could not keep: {"title", "documentURL", "path"} or
// {"title", "documentURL", "failure"}.
constexpr const char* kRecoveredLayoutKey = EndingNotes::kRecoveredLayoutKey;
// In that note, the layout's own file as the run last read or saved it: {"size", "modified",
// "digest"}. Notes written before it was kept have none.
constexpr const char* kDocumentAsKnownKey = "documentAsKnown";
// A keep under way: where it is being written, in the order tried, and the file the layout was
// kept in before, which it writes over first. Noted before it writes anything; its outcome then
// replaces the note.
constexpr const char* kWritingKey = "writing";
constexpr const char* kPreviousKey = "previous";
// The file kept before as it was when the keep was noted, {"size", "modified"}: still so at the
// next start, the keep never wrote over it.
constexpr const char* kPreviousStampKey = "previousStamp";
// Nothing kept: a save under way held the layout as it stood, and the ending let it finish.
// {"path", "asKnown"}: the file it writes, as known before it was written, if it was.
constexpr const char* kSavingKey = "saving";

// A name a file can have whatever the document's title holds.
QString fileNameFrom(QString title) {
  for (const QChar bad : {u'/', u'\\', u':', u'\0'}) title.replace(bad, u'-');
  return title.trimmed().isEmpty() ? QStringLiteral("Untitled") : title.trimmed();
}

json::Value stampValue(const FileStamp& stamp) {
  json::Value value = json::Value::object();
  value["size"] = stamp.size;
  value["modified"] = stamp.modifiedNanoseconds;
  return value;
}

json::Value fingerprintValue(const FileFingerprint& fingerprint) {
  json::Value value = stampValue(fingerprint.stamp);
  value["digest"] = fingerprint.digest;
  return value;
}

// The integer fields `keys` of the object at `key` of `note`, when all are there.
bool hasIntegers(const json::Value& note, const char* key,
                 std::initializer_list<const char*> keys) {
  const auto found = note.find(key);
  if (found == note.end() || !found->is_object()) return false;
  for (const char* field : keys) {
    const auto value = found->find(field);
    if (value == found->end() || !value->is_number_integer()) return false;
  }
  return true;
}

std::optional<FileStamp> stampFrom(const json::Value& note, const char* key) {
  if (!hasIntegers(note, key, {"size", "modified"})) return std::nullopt;
  const json::Value& value = note[key];
  return FileStamp{value["size"].get<qint64>(), value["modified"].get<std::int64_t>()};
}

std::optional<FileFingerprint> fingerprintFrom(const json::Value& note,
                                               const char* key = kDocumentAsKnownKey) {
  if (!hasIntegers(note, key, {"size", "modified", "digest"})) return std::nullopt;
  return FileFingerprint{*stampFrom(note, key), note[key]["digest"].get<std::uint64_t>()};
}

// The note set, and on a disk before anything it names is written: in the settings' file, or
// in the file held ready when that cannot take it (a full home folder, a read-only settings
// folder). A process killed at any later step leaves the next start what it needs.
void setNote(UserDefaults& defaults, json::Value note) {
  defaults.setValue(kRecoveredLayoutKey, std::move(note));
  EndingNotes::keep(defaults);
}

// Tells the layout writer what the layout's own file was when the run that kept the layout
// ended, so that Save keeps a version another program put there since rather than write over
// it. A note without it (from an earlier version) takes the file as it is now.
void knowDocumentFile(LayoutWriter& writer, const json::Value& note, const QString& documentURL) {
  if (const std::optional<FileFingerprint> known = fingerprintFrom(note)) {
    writer.know(documentURL, *known);
  } else {
    writer.knowAsItIs(documentURL);
  }
}

// The alert with `more` after what it says, as a paragraph of its own.
Alert withAlsoTold(Alert alert, const QString& more) {
  if (!more.isEmpty()) alert.informativeText += QStringLiteral("\n\n") + more;
  return alert;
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

// What every note says of the layout: its title and its own file.
json::Value noteOf(const LayoutWriter& writer, const LayoutRecovery::Kept& kept) {
  json::Value note = json::Value::object();
  note["title"] = kept.title.toStdString();
  if (kept.documentURL) note["documentURL"] = kept.documentURL->toStdString();
  if (kept.documentURL) {
    // As the writes so far left it: a save that ends after the keep notes it again.
    if (const auto known = writer.knownAt(*kept.documentURL)) {
      note[kDocumentAsKnownKey] = fingerprintValue(*known);
    }
  }
  return note;
}

// Where a keep is about to write: `targets`, tried in turn, the first of them `previous` when
// the layout was kept before.
void noteKeeping(UserDefaults& defaults, const LayoutWriter& writer,
                 const LayoutRecovery::Kept& kept, const std::optional<QString>& previous,
                 const QStringList& targets) {
  json::Value note = noteOf(writer, kept);
  json::Value writing = json::Value::array();
  for (const QString& target : targets) writing.push_back(target.toStdString());
  note[kWritingKey] = std::move(writing);
  if (previous) {
    note[kPreviousKey] = previous->toStdString();
    if (const std::optional<FileStamp> stamp = FileStamp::at(*previous))
      note[kPreviousStampKey] = stampValue(*stamp);
  }
  setNote(defaults, std::move(note));
}

// Whether `path` holds a whole layout: a file the process was killed while writing does not.
// Read among the reads of the user's files: a keep may lie beside the layout, on a share that
// stopped answering. Its images are only checked: the open that follows makes their bytes.
QCoro::Task<bool> holdsWholeLayout(QString path) {
  try {
    co_await runOn(userFileReadPool(), [path] { SessionDocument::check(path); });
  } catch (...) {
    co_return false;
  }
  co_return true;
}

// An empty file where a keep was to write: the name held for it (see reserveDatedName), never
// written over. A layout is never empty.
bool isEmptyFile(const QString& path) {
  const QFileInfo file(path);
  return file.isFile() && file.size() == 0;
}

// Where a keep that the process was killed in the middle of got to, from its note: the file it
// placed; else the one it was still writing, put in place when whole and removed when not. The
// last place it tried counts, as it tried the next only when one failed. Nothing it wrote is
// left under a temporary name.
struct CutShortKeep {
  std::optional<QString> path;
  // `path` holds the keep before: the last one wrote nothing there, or what it wrote was
  // removed.
  bool earlier = false;
};

QCoro::Task<CutShortKeep> findCutShortKeep(QStringList targets, QString previous,
                                           std::optional<FileStamp> previousAsNoted) {
  CutShortKeep found;
  for (qsizetype i = targets.size() - 1; i >= 0; --i) {
    const QString& target = targets[i];
    for (const QString& staged : stagedFilesOf(target)) {
      if (!found.path && co_await holdsWholeLayout(staged) &&
          std::rename(QFile::encodeName(staged).constData(),
                      QFile::encodeName(target).constData()) == 0) {
        found.path = target;
        continue;
      }
      QFile::remove(staged);
      if (!found.path) found.earlier = true;
    }
    // The empty file that held a new name for the keep, which never wrote over it.
    if (target != previous && isEmptyFile(target)) {
      QFile::remove(target);
      continue;
    }
    // Placed before the process was killed; `previous` is there whether or not it was written
    // over, and as it was noted when it was not.
    if (!found.path && QFileInfo::exists(target)) {
      found.path = target;
      if (target == previous && previousAsNoted && FileStamp::at(target) == previousAsNoted)
        found.earlier = true;
    }
  }
  // One kept file per layout, as the keep would have left it.
  if (found.path && !previous.isEmpty() && *found.path != previous) QFile::remove(previous);
  co_return found;
}

// What the user is told of the layout reopened from its kept file `path`; `earlier` when the
// last keep was lost and the file holds the one before.
QString reopenedText(const AppState& state, const QString& path, bool earlier) {
  const auto name = [](const QString& file) {
    return QStringLiteral("\u201C%1\u201D").arg(QDir::toNativeSeparators(file));
  };
  const QString lost = earlier ? QStringLiteral(
                                     "Its latest changes could not be kept: Glimra was stopped "
                                     "before they were all written. ")
                               : QString();
  // The automatic save writes the layout to its own file a few seconds from now, and its kept
  // file goes then: the alert, read meanwhile, names the file that stays.
  if (state.documentURL() && state.defaults().boolean("autoSave").value_or(false)) {
    const QString own = name(QFileInfo(*state.documentURL()).fileName());
    return lost +
           (earlier ? QStringLiteral("The layout as it was kept before is open again and is saved "
                                     "automatically to %1.")
                    : QStringLiteral("Its unsaved changes are open again and are saved "
                                     "automatically to %1."))
               .arg(own);
  }
  return lost +
         (earlier ? QStringLiteral("The layout as it was kept before, as %1, is open as an unsaved "
                                   "document.")
                  : QStringLiteral("The layout was kept as %1 and is open as an unsaved document."))
             .arg(name(path));
}

// No keep is under way as the application starts: what one left in the folders of kept
// layouts under a temporary name was cut off. A save of this run into one of them (Save As
// there) has its own, under way, which stays.
void removeStagedFilesOfKeeps() {
  for (const QString& keptIn : {LayoutRecovery::folder(), LayoutRecovery::stateFolder()}) {
    removeStagedFilesOfEarlierRuns(stagedFilesIn(keptIn));
  }
}

// Whether the save that the ending let finish placed its file before the process was killed:
// the file is no longer as it was known before that save.
bool savedAtTheEnd(const json::Value& saving) {
  const auto path = saving.find("path");
  if (path == saving.end() || !path->is_string()) return false;
  const std::optional<FileStamp> now =
      FileStamp::at(QString::fromStdString(path->get<std::string>()));
  const std::optional<FileFingerprint> before = fingerprintFrom(saving, "asKnown");
  return now && (!before || *now != before->stamp);
}

// The stages of a keep: copied on the main thread, written beside the layout writer's saves.
struct KeepJob {
  LayoutSaveSnapshot snapshot;
  LayoutRecovery::Kept kept;
  std::optional<QString> previous;  // the file the layout was kept in before
  // Where it is written, the first that takes it: over `previous`, else a new file in each
  // folder that may take it, whose name is held for it by an empty file (see reserveDatedName).
  QStringList targets;
  // Why the folders that held no name for it cannot take it.
  QStringList unreserved;

  // Given up (`cancelled`, a save having ended first), it writes nothing more and leaves no
  // file of its own behind. The names held for it that it did not take are given back.
  LayoutRecovery::Kept run(const std::function<bool()>& cancelled) const {
    const LayoutRecovery::Kept result = write(cancelled);
    for (const QString& path : targets) {
      if (path != result.path && path != previous && isEmptyFile(path)) QFile::remove(path);
    }
    return result;
  }

 private:
  LayoutRecovery::Kept write(const std::function<bool()>& cancelled) const {
    LayoutRecovery::Kept result = kept;
    if (cancelled()) return result;
    SessionDocument document;
    try {
      document = snapshot.document();
    } catch (const std::exception& error) {
      result.failure = QString::fromUtf8(error.what());
      return result;
    }
    QStringList failures = unreserved;
    const auto tryWrite = [&](const QString& path) {
      if (cancelled()) return false;
      try {
        // Given up, it stops between pieces: the copy no longer wanted is neither written on
        // nor synced to the disk while the ending waits for it. Put in place without waiting for
        // the disk: the system keeps a file in place however the process ends, and on a disk
        // whose syncs take seconds a sync would hold the keep past the time the desktop leaves.
        writeDocumentFile(document, path, cancelled, {}, Durability::unsynced);
      } catch (const std::exception& error) {
        failures.append(QString::fromUtf8(error.what()));
        return false;
      }
      if (!cancelled()) return true;
      QFile::remove(path);
      return false;
    };
    for (const QString& path : targets) {
      if (!tryWrite(path)) continue;
      // One kept file per layout.
      if (previous && path != *previous) QFile::remove(*previous);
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

QFuture<LayoutRecovery::Kept> LayoutRecovery::startKeeping() {
  KeepJob job;
  job.snapshot = state_.layoutSaveSnapshot();
  // A plain sheet for the preview: the save that follows the next start draws the real one,
  // and drawing a large layout's would take much of the time the desktop leaves.
  job.snapshot.drawPreview = [] { return std::optional(plainPreview()); };
  job.kept.title = state_.documentTitle();
  job.kept.documentURL = state_.documentURL();
  job.previous = files_.keptLayoutFile();
  if (job.previous) job.targets.append(*job.previous);
  QStringList folders = {folder()};
  if (state_.documentURL()) folders.append(QFileInfo(*state_.documentURL()).absolutePath());
  folders.append(stateFolder());
  const QString stamp = fileNameStamp(QDateTime::currentDateTime());
  const QString stem = fileNameFrom(job.kept.title);
  // Each new name is taken now, by a file made there in a step that never replaces, rather
  // than looked at now and renamed over later: a file set aside in the same second (a save under
  // way moving another program's version out of the layout's way) takes the next number instead of
  // being written over, and the note names the file the keep writes.
  for (const QString& into : folders) {
    try {
      if (const std::optional<QString> reserved =
              reserveDatedName(into, stem, stamp, QStringLiteral("glimra"))) {
        job.targets.append(*reserved);
      } else {
        job.unreserved.append(
            QStringLiteral("Every name for \u201C%1\u201D in %2 is taken.").arg(stem, into));
      }
    } catch (const FileError& error) {
      job.unreserved.append(QString::fromUtf8(error.what()));
    }
  }
  // Noted before anything of the layout is written: the desktop may kill the process at any
  // step of the keep, and the next start then looks where it was being written (and removes
  // the empty files that hold names it did not write).
  noteKeeping(state_.defaults(), files_.writer(), job.kept, job.previous, job.targets);
  // Not after the saves asked before: one held up by a slow disk would hold the keep up past
  // the time the desktop leaves, and the keep is what stands in for it.
  return files_.writer().runApart([job = std::move(job)](QPromise<Kept>& promise) {
    const Kept kept = job.run([&promise] { return promise.isCanceled(); });
    // Given up between its last look and now: nobody takes up the file.
    if (!promise.addResult(kept) && kept.path) QFile::remove(*kept.path);
  });
}

void LayoutRecovery::note(const Kept& kept) {
  json::Value note = noteOf(files_.writer(), kept);
  if (kept.path) {
    note["path"] = kept.path->toStdString();
    // Kept again: the open document's kept file is this one now.
    files_.setKeptLayoutFile(*kept.path);
  } else {
    note["failure"] = kept.failure.toStdString();
  }
  state_.defaults().setValue(kRecoveredLayoutKey, std::move(note));
}

void LayoutRecovery::forget() {
  state_.defaults().remove(kRecoveredLayoutKey);
}

void LayoutRecovery::noteSaving(const QString& path) {
  json::Value note =
      noteOf(files_.writer(), Kept{state_.documentTitle(), state_.documentURL(), {}, {}});
  json::Value saving = json::Value::object();
  saving["path"] = path.toStdString();
  if (const auto known = files_.writer().knownAt(path))
    saving["asKnown"] = fingerprintValue(*known);
  note[kSavingKey] = std::move(saving);
  // Gone once the layout is saved, and what stands for it should the save be cut off.
  if (const std::optional<QString>& kept = files_.keptLayoutFile())
    note[kPreviousKey] = kept->toStdString();
  setNote(state_.defaults(), std::move(note));
}

LayoutRecovery::Kept LayoutRecovery::noteKeptIn(const QString& path) {
  const Kept kept{state_.documentTitle(), state_.documentURL(), path, {}};
  note(kept);
  EndingNotes::keep(state_.defaults());
  return kept;
}

QCoro::Task<void> LayoutRecovery::reopen(UndoManager* undoManager) {
  const QString keptAside = takeKeptAsideAtEnd(state_.defaults());
  const QPointer<AppState> guard(&state_);
  const bool told = co_await reopenLayout(undoManager, keptAside);
  if (told || keptAside.isEmpty() || !guard || state_.dialogs() == nullptr) co_return;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = QStringLiteral("A file changed by another program was kept as Glimra ended.");
  alert.informativeText = keptAside;
  state_.dialogs()->runAlert(alert);
}

QCoro::Task<bool> LayoutRecovery::reopenLayout(UndoManager* undoManager, QString alsoTell) {
  const std::optional<json::Value> note = state_.defaults().object(kRecoveredLayoutKey);
  if (!note) {
    removeStagedFilesOfKeeps();
    co_return false;
  }
  const auto text = [&note](const char* key) {
    const auto found = note->find(key);
    return found != note->end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
  };
  QString path = text("path");
  QString failure = text("failure");
  const QString title = text("title");
  const QString documentURL = text("documentURL");
  // A save of the layout's own file cut off with the run leaves its temporary file beside it.
  if (!documentURL.isEmpty()) removeStagedFilesOfEarlierRuns(stagedFilesOf(documentURL));
  const QPointer<AppState> guard(&state_);
  CutShortKeep cutShort;
  if (path.isEmpty() && failure.isEmpty() && note->contains(kSavingKey)) {
    const json::Value& saving = (*note)[kSavingKey];
    if (saving.is_object() && saving.contains("path") && saving["path"].is_string()) {
      removeStagedFilesOfEarlierRuns(
          stagedFilesOf(QString::fromStdString(saving["path"].get<std::string>())));
    }
    const QString previous = text(kPreviousKey);
    if (saving.is_object() && savedAtTheEnd(saving)) {
      // The layout is in its file: the keep before has served, as it would have after the save.
      if (!previous.isEmpty()) QFile::remove(previous);
      state_.defaults().remove(kRecoveredLayoutKey);
      removeStagedFilesOfKeeps();
      co_return false;
    }
    failure = QStringLiteral("Glimra was stopped before they were all written.");
    if (!previous.isEmpty() && QFileInfo::exists(previous)) {
      path = previous;
      cutShort.earlier = true;
    }
  }
  if (path.isEmpty() && !note->contains("failure") && note->contains(kWritingKey)) {
    QStringList targets;
    for (const json::Value& target : note->value(kWritingKey, json::Value::array())) {
      if (target.is_string()) targets.append(QString::fromStdString(target.get<std::string>()));
    }
    cutShort =
        co_await findCutShortKeep(targets, text(kPreviousKey), stampFrom(*note, kPreviousStampKey));
    if (!guard) co_return false;
    if (cutShort.path) path = *cutShort.path;
    failure = QStringLiteral("Glimra was stopped before they were all written.");
  }
  // Once what they hold was looked at.
  removeStagedFilesOfKeeps();
  Alert alert;
  alert.style = Alert::Style::informational;
  alert.message = QStringLiteral("Glimra was ended before \u201C%1\u201D was saved.").arg(title);
  if (path.isEmpty()) {
    state_.defaults().remove(kRecoveredLayoutKey);
    alert.informativeText =
        QStringLiteral("Its unsaved changes could not be kept:\n%1").arg(failure);
    if (state_.dialogs() == nullptr) co_return false;
    state_.dialogs()->runAlert(withAlsoTold(alert, alsoTell));
    co_return true;
  }
  if (!QFileInfo::exists(path)) {
    state_.defaults().remove(kRecoveredLayoutKey);
    co_return false;
  }
  const bool opened = co_await state_.openDocumentInBackground(path, undoManager, false);
  if (!guard) co_return false;
  // Only now: a process ended while the file was read names it again at the next start.
  if (!opened) {
    state_.defaults().remove(kRecoveredLayoutKey);
    co_return false;
  }
  // As it was when the process ended: the layout's own file, changed since it was saved, so
  // that Save writes what the user would have saved and the questions before closing ask
  // about it.
  state_.setDocumentURL(documentURL.isEmpty() ? std::nullopt : std::optional(documentURL));
  if (!documentURL.isEmpty()) knowDocumentFile(files_.writer(), *note, documentURL);
  state_.setLastSaved(std::nullopt);
  state_.setDocumentModified(true);
  state_.reopenedFromKeptFile(path);
  // Gone once the layout stands as reopened, its kept file as it was then.
  state_.defaults().remove(kRecoveredLayoutKey);
  if (state_.dialogs() == nullptr) co_return false;
  alert.informativeText = reopenedText(state_, path, cutShort.earlier);
  state_.dialogs()->runAlert(withAlsoTold(alert, alsoTell));
  co_return true;
}

}  // namespace glimra
