/*
 * Cuts graphemes off the end of UTF-8 text by stepping a Qt boundary finder back over its UTF-16
 * form.
 */
#include "model/drop_suffix.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace glimra {

std::string dropSuffix(int count, std::string_view text) {
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
  finder.toEnd();
  for (int i = 0; i < count; ++i) {
    // Reaching the start, or finding no boundary, leaves no text.
    if (finder.toPreviousBoundary() <= 0) return {};
  }
  return string.left(finder.position()).toStdString();
}

}  // namespace glimra
