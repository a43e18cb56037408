#include "ui/inspector/copies_text.h"

#include <algorithm>

namespace glimra {

std::int64_t clampedCopies(std::int64_t copies) {
  return std::clamp<std::int64_t>(copies, 1, 99);
}

std::int64_t parseCopiesText(const QString& text, std::int64_t current) {
  const QString trimmed = text.trimmed();
  // toLongLong accepts more than a plain decimal (leading zeros are fine, but not spaces
  // inside or other bases), so the characters are checked first.
  const qsizetype digitsFrom =
      trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-')) ? 1 : 0;
  if (trimmed.size() <= digitsFrom) return clampedCopies(current);
  for (qsizetype i = digitsFrom; i < trimmed.size(); ++i) {
    if (trimmed[i] < QLatin1Char('0') || trimmed[i] > QLatin1Char('9')) {
      return clampedCopies(current);
    }
  }
  bool ok = false;
  const qlonglong value = trimmed.toLongLong(&ok, 10);
  return clampedCopies(ok ? value : current);
}

}  // namespace glimra
