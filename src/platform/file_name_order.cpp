#include "platform/file_name_order.h"

#include <QLocale>

namespace glimra {
namespace {

// The C locale collates by code point, ignoring case and numeric options; a process
// without a locale still lists names the way a file manager would.
QLocale collationLocale() {
  return QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
}

}  // namespace

FileNameOrder::FileNameOrder() : collator_(collationLocale()) {
  collator_.setNumericMode(true);
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

bool FileNameOrder::operator()(const QString& a, const QString& b) const {
  return collator_.compare(a, b) < 0;
}

}  // namespace glimra
