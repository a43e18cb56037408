#include "platform/dated_file_name.h"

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

}  // namespace

QString fileNameStamp(const QDateTime& time) {
  return time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString datedFileName(const QString& stem, const QString& stamp, int attempt,
                      const QString& suffix) {
  const QString number = attempt > 1 ? QStringLiteral(" %1").arg(attempt) : QString();
  // Room for the longest tail, so that every attempt shares the start.
  const QString longestTail =
      QLatin1Char(' ') + stamp + QStringLiteral(" %1").arg(kMaxDatedNameAttempts) + ending(suffix);
  const qsizetype room = kMaxFileNameBytes - longestTail.toUtf8().size();
  return withinBytes(stem, room).trimmed() + QLatin1Char(' ') + stamp + number + ending(suffix);
}

std::optional<QString> renameToDatedName(const QString& from, const QString& folder,
                                         const QString& stem, const QString& stamp,
                                         const QString& suffix) {
  for (int attempt = 1; attempt <= kMaxDatedNameAttempts; ++attempt) {
    const QString to = folder + QLatin1Char('/') + datedFileName(stem, stamp, attempt, suffix);
    if (renameWithoutReplacing(from, to)) return to;
  }
  return std::nullopt;
}

}  // namespace glimra
