#include "platform/owned_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <utility>

#include "platform/file_set_aside.h"
#include "platform/line_logger.h"

namespace glimra {
namespace {

// How often a name found free and then taken before the rename is tried again.
constexpr int kMaxPlacingAttempts = 100;

// As a failed rename says it.
FileError notSaved(const QString& target, int error) {
  return FileError("Could not save \u201C" + QFileInfo(target).fileName().toStdString() +
                   "\u201D: " + qt_error_string(error).toStdString());
}

// Puts what the swap took away back at `target`, the written file back at `staged`.
void swapBack(const QString& staged, const QString& target) {
  try {
    exchangeFiles(staged, target);
  } catch (const FileError&) {
    // Left where it is, under the written file's name, which the write then leaves alone.
  }
}

// Puts what a removal took away back at `target`, unless something took the name meanwhile.
void putBackUnlessTaken(const QString& taken, const QString& target) {
  try {
    renameWithoutReplacing(taken, target);
  } catch (const FileError&) {
    // Left under the name it was taken to.
  }
}

// What the stamp of the file `info` describes says of it: the file as `known`, or not; nothing
// when only its digest can tell (the time moved and the size did not: touched, or written again
// as it was; or a time too coarse to tell writes within a step apart). `byStamp` when only the
// stamp of `known` is known.
std::optional<bool> knownByStamp(const struct stat& info,
                                 const std::optional<FileFingerprint>& known, bool byStamp) {
  if (!S_ISREG(info.st_mode) || !known) return false;
  const FileStamp stamp = FileStamp::of(info);
  if (stamp == known->stamp && (byStamp || stamp.hasFineTime())) return true;
  if (byStamp || stamp.size != known->stamp.size) return false;
  return std::nullopt;
}

void logKeptAside(const QString& path, const QString& keptAs) {
  logLine("[Files] " + path.toStdString() +
          " had been changed by another program; that file was kept as " + keptAs.toStdString());
}

}  // namespace

void OwnedFile::know(QString path, std::optional<FileFingerprint> known) {
  const std::lock_guard lock(mutex_);
  path_ = std::move(path);
  known_ = std::move(known);
}

void OwnedFile::knowAsItIs(QString path) {
  std::optional<FileFingerprint> known;
  try {
    known = FileFingerprint::of(path);
  } catch (const FileError&) {
    // Unreadable: nothing is known of it.
  }
  know(std::move(path), std::move(known));
}

std::optional<FileFingerprint> OwnedFile::knownAt(const QString& path) const {
  const std::lock_guard lock(mutex_);
  return path_ == path ? known_ : std::nullopt;
}

PlaceFile OwnedFile::placing(QString path, std::optional<QString>& keptAside) {
  return [this, path = std::move(path), &keptAside](const QString& staged, const QString& target) {
    place(path, std::nullopt, staged, target, keptAside);
  };
}

PlaceFile OwnedFile::placingAtNewName(QString path, std::optional<FileStamp> seen,
                                      std::optional<QString>& keptAside) {
  Replaceable replaceable{.byStamp = true};
  if (seen) replaceable.file = FileFingerprint{*seen};
  return [this, path = std::move(path), replaceable, &keptAside](const QString& staged,
                                                                 const QString& target) {
    place(path, replaceable, staged, target, keptAside);
  };
}

void OwnedFile::place(const QString& path, const std::optional<Replaceable>& given,
                      const QString& staged, const QString& target,
                      std::optional<QString>& keptAside) {
  const Moments steps = moments();
  if (steps.beforePlace) steps.beforePlace();
  // A file this run wrote or read at the path since is known better than by a look.
  const std::optional<FileFingerprint> known = knownAt(path);
  const Replaceable replaceable = known || !given ? Replaceable{known} : *given;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kMaxPlacingAttempts) throw notSaved(target, EEXIST);
    const Exchange exchanged = exchangeFiles(staged, target);
    if (exchanged == Exchange::done) {
      keptAside = keepIfChangedElsewhere(staged, target, replaceable, steps,
                                         [&] { swapBack(staged, target); });
      break;
    }
    if (exchanged == Exchange::unsupported) {
      std::optional<QString> kept;
      const bool placed = placeWithoutExchange(staged, target, replaceable, steps, kept);
      if (kept) {
        if (keptAside) logKeptAside(path, *keptAside);
        keptAside = std::move(kept);
      }
      if (placed) break;
      continue;
    }
    // Nothing there: the name is taken only while nothing else has it, and what took it
    // meanwhile is swapped out and judged on the next round.
    if (renameWithoutReplacing(staged, target)) break;
  }
  if (keptAside) logKeptAside(path, *keptAside);
  if (steps.afterPlace) steps.afterPlace();
}

std::optional<QString> OwnedFile::keepIfChangedElsewhere(const QString& staged,
                                                         const QString& target,
                                                         const Replaceable& replaceable,
                                                         const Moments& steps,
                                                         const std::function<void()>& putBack) {
  const QByteArray name = QFile::encodeName(staged);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode)) {
    // A folder is no file to write over, as a rename would say.
    putBack();
    throw notSaved(target, EISDIR);
  }
  const std::optional<bool> byStamp = knownByStamp(info, replaceable.file, replaceable.byStamp);
  if (byStamp == true) {
    ::unlink(name.constData());
    return std::nullopt;
  }
  // Out of the written file's name first: a temporary name is removed by a later run as a write
  // cut off, and reading a large file for its digest takes a while.
  const std::optional<QString> aside = setFileAsideAs(staged, target);
  if (!aside) {
    putBack();
    throw notMovedAside(target);
  }
  if (byStamp == false || !hasKnownDigest(*aside, *replaceable.file, steps)) return aside;
  QFile::remove(*aside);
  return std::nullopt;
}

bool OwnedFile::hasKnownDigest(const QString& file, const FileFingerprint& known,
                               const Moments& steps) {
  // Touched, or written again as it was (a sync tool's round trip): the file as known still.
  try {
    const std::optional<FileFingerprint> now = FileFingerprint::of(file, steps.whileDigestRead);
    return now && now->digest == known.digest;
  } catch (const FileError&) {
    return false;  // unreadable: kept, as anything not known to be the known file
  }
}

bool OwnedFile::placeWithoutExchange(const QString& staged, const QString& target,
                                     const Replaceable& replaceable, const Moments& steps,
                                     std::optional<QString>& keptAside) {
  const QByteArray name = QFile::encodeName(target);
  struct stat info {};
  std::optional<QString> taken;
  if (::lstat(name.constData(), &info) == 0) {
    // A folder is no file to write over, as a rename would say.
    if (S_ISDIR(info.st_mode)) throw notSaved(target, EISDIR);
    taken = setFileAsideAs(target, target);
    if (!taken && ::lstat(name.constData(), &info) == 0) throw notMovedAside(target);
  }
  bool placed = false;
  try {
    placed = renameWithoutReplacing(staged, target);
  } catch (const FileError&) {
    if (taken) putBackUnlessTaken(*taken, target);
    throw;
  }
  if (!taken) return placed;
  // Judged where it was taken to: a version renamed to the name meanwhile is no longer there
  // to be written over.
  const QByteArray takenName = QFile::encodeName(*taken);
  if (::lstat(takenName.constData(), &info) != 0) return placed;
  const std::optional<bool> byStamp = knownByStamp(info, replaceable.file, replaceable.byStamp);
  if (byStamp == true || (!byStamp && hasKnownDigest(*taken, *replaceable.file, steps))) {
    ::unlink(takenName.constData());
  } else {
    keptAside = std::move(taken);
  }
  return placed;
}

std::optional<QString> OwnedFile::remove(const QString& path) {
  const Moments steps = moments();
  if (steps.beforePlace) steps.beforePlace();
  const std::optional<FileFingerprint> known = knownAt(path);
  const QString target = linkedFile(path);
  // Taken to a name of its own first: a file renamed there after a look would go unseen.
  const QString taken = stagedFileName(target);
  try {
    if (!renameWithoutReplacing(target, taken)) return std::nullopt;
  } catch (const FileError&) {
    if (!QFileInfo::exists(target)) return std::nullopt;
    throw;
  }
  std::optional<QString> aside = keepIfChangedElsewhere(taken, target, {known}, steps,
                                                        [&] { putBackUnlessTaken(taken, target); });
  know(path, std::nullopt);
  if (aside) logKeptAside(path, *aside);
  return aside;
}

void OwnedFile::atMoments(Moments moments) {
  const std::lock_guard lock(mutex_);
  moments_ = std::move(moments);
}

OwnedFile::Moments OwnedFile::moments() const {
  const std::lock_guard lock(mutex_);
  return moments_;
}

}  // namespace glimra
