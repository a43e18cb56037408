#include "platform/dated_file_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/file_io.h"

namespace glimra {
namespace {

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

QString ending(const QString& suffix) {
  return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// The first of the dated names in `folder` that `take` takes, in one step that refuses a name
// something has already: false then, and the next number is tried.
std::optional<QString> takeDatedName(const QString& folder, const QString& stem,
                                     const QString& stamp, const QString& suffix,
                                     const std::function<bool(const QString& to)>& take) {
  for (int attempt = 1; attempt <= kMaxDatedNameAttempts; ++attempt) {
    const QString to = folder + QLatin1Char('/') + datedFileName(stem, stamp, attempt, suffix);
    if (take(to)) return to;
  }
  return std::nullopt;
}

}  // namespace

QString fileNameStamp(const QDateTime& time) {
  return time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString datedFileName(const QString& stem, const QString& stamp, int attempt,
                      const QString& suffix) {
  const QString number = attempt > 1 ? QStringLiteral(" %1").arg(attempt) : QString();
  // Room left beside the longest date and number, so that every attempt shares the start.
  const QString longestDate =
      QLatin1Char(' ') + stamp + QStringLiteral(" %1").arg(kMaxDatedNameAttempts);
  const qsizetype room = kMaxFileNameBytes - longestDate.toUtf8().size();
  // An extension that would fill the room on its own (a name another program gave) gives way
  // down to what leaves the stem half the room; a usual one is kept whole and the stem cut.
  const qsizetype stemBytes = stem.toUtf8().size();
  const QString keptSuffix =
      suffix.isEmpty() ? QString() : withinBytes(suffix, room - 1 - std::min(stemBytes, room / 2));
  const qsizetype stemRoom = room - ending(keptSuffix).toUtf8().size();
  return withinBytes(stem, stemRoom).trimmed() + QLatin1Char(' ') + stamp + number +
         ending(keptSuffix);
}

std::optional<QString> renameToDatedName(const QString& from, const QString& folder,
                                         const QString& stem, const QString& stamp,
                                         const QString& suffix) {
  return takeDatedName(folder, stem, stamp, suffix,
                       [&from](const QString& to) { return renameWithoutReplacing(from, to); });
}

std::optional<QString> reserveDatedName(const QString& folder, const QString& stem,
                                        const QString& stamp, const QString& suffix) {
  if (!QDir().mkpath(folder)) {
    throw FileError(QStringLiteral("Could not save \u201C%1\u201D: the folder cannot be created")
                        .arg(datedFileName(stem, stamp, 1, suffix))
                        .toStdString());
  }
  return takeDatedName(folder, stem, stamp, suffix, [](const QString& to) {
    const int descriptor = ::open(QFile::encodeName(to).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0 && errno == EEXIST) return false;
    if (descriptor < 0) {
      throw FileError(QStringLiteral("Could not save \u201C%1\u201D: %2")
                          .arg(QFileInfo(to).fileName(), qt_error_string(errno))
                          .toStdString());
    }
    ::close(descriptor);
    return true;
  });
}

}  // namespace glimra
