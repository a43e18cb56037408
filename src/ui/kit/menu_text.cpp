/*
 * Prepares titles for widgets that read "&" as the mark of an Alt key. Keys are handed out in list
 * order, so an earlier title can take a letter from a later one.
 */
#include "ui/kit/menu_text.h"

#include <QSet>
#include <optional>

namespace glimra {

QString literalMenuText(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return escaped;
}

namespace {

// Where in `title` the Alt key goes: a word's first letter before any other, none taken.
std::optional<qsizetype> altKeyAt(const QString& title, const QSet<QChar>& taken) {
  // Letters are compared in lower case, so "S" and "s" count as the same key.
  const auto free = [&](qsizetype at) {
    return title[at].isLetterOrNumber() && !taken.contains(title[at].toLower());
  };
  for (qsizetype at = 0; at < title.size(); ++at) {
    const bool startsWord = at == 0 || title[at - 1].isSpace();
    if (startsWord && free(at)) return at;
  }
  for (qsizetype at = 0; at < title.size(); ++at) {
    if (free(at)) return at;
  }
  return std::nullopt;
}

}  // namespace

QStringList withAltKeys(const QStringList& titles) {
  QSet<QChar> taken;
  QStringList shown;
  for (const QString& title : titles) {
    const std::optional<qsizetype> at = altKeyAt(title, taken);
    if (!at) {
      shown.append(literalMenuText(title));
      continue;
    }
    taken.insert(title[*at].toLower());
    // The pieces are escaped apart so that the marker "&" stays single. "Save", "Save As", "Save"
    // become "&Save", "Save &As", "Sa&ve".
    shown.append(literalMenuText(title.left(*at)) + QLatin1Char('&') +
                 literalMenuText(title.mid(*at)));
  }
  return shown;
}

}  // namespace glimra
