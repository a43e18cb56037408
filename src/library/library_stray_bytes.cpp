/*
 * Settles what becomes of a library file with extra bytes after its library, and words it for the
 * user. keep() tries to copy the whole file aside, then finds out whether the file can be
 * rewritten. next() turns those two results into one course, and alert() picks its text by that
 * same course, so message and action agree.
 */
#include "library/library_stray_bytes.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "platform/file_io.h"

namespace glimra {

LibraryStrayBytes LibraryStrayBytes::keep(QString path, LibraryFileReader::StrayBytes stray,
                                          const CancelToken& stop) {
  LibraryStrayBytes found{std::move(path), std::move(stray)};
  // The parameters were moved from above, so both calls take the path from found.
  found.keptWhole = keepCopyAside(found.path, stop);
  found.readOnly = !mayBeRewritten(found.path);
  return found;
}

LibraryStrayBytes::Next LibraryStrayBytes::next() const {
  // Tested before the copy: a file that cannot be rewritten loses nothing, so there is nothing to
  // ask even when no copy exists.
  if (readOnly) return Next::leaveBe;
  return keptWhole ? Next::rewrite : Next::ask;
}

Alert LibraryStrayBytes::alert() const {
  const bool one = stray.count == 1;
  QString bytes = one ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(stray.count);
  // A few letters, as an "echo" leaves, are worth showing; anything else means nothing.
  const bool shown = static_cast<std::size_t>(stray.count) == stray.first.size() &&
                     std::all_of(stray.first.begin(), stray.first.end(),
                                 [](char c) { return c >= ' ' && c <= '~'; });
  // Four bytes "echo" read 4 bytes (“echo”); with a newline after them the text is just "5 bytes".
  if (shown) bytes += QStringLiteral(" (\u201C%1\u201D)").arg(QString::fromStdString(stray.first));
  const QString they = one ? QStringLiteral("byte is") : QStringLiteral("bytes are");
  const QString fileName = QFileInfo(path).fileName();
  Alert alert;
  // One arg() call fills all three places at once, so a "%2" within the file name or the stray
  // text stays as it is.
  alert.message = QStringLiteral("\u201C%1\u201D ends with %2 that %3 not part of the library.")
                      .arg(fileName, bytes, one ? QStringLiteral("is") : QStringLiteral("are"));
  QString kept;
  // Without a copy this stays empty, which only the leaveBe text can meet.
  if (keptWhole) {
    const QFileInfo file(keptWhole->path);
    kept = QStringLiteral(" The whole file was kept as \u201C%1\u201D in \u201C%2\u201D.")
               .arg(file.fileName(), file.absolutePath());
  }
  switch (next()) {
    case Next::rewrite:
      alert.message += QStringLiteral(
                           " The library was read in full; the %1 left out when the "
                           "library is next saved.%2")
                           .arg(they, kept);
      break;
    case Next::leaveBe:
      alert.message += QStringLiteral(
                           " The library was read in full. The file cannot be "
                           "written, so it is left as it is.%1")
                           .arg(kept);
      break;
    case Next::ask:
      alert.message += QStringLiteral(
          " The library was read in full, and no copy of the whole "
          "file could be kept.");
      alert.informativeText =
          whatSavingLoses() +
          QStringLiteral(" Until you agree, the library is not saved to that file.");
      // The order matters: kLeaveOut is 1, the second button counting from 0.
      alert.buttons = {QStringLiteral("Keep the File As It Is"), QStringLiteral("Leave Them Out")};
      break;
  }
  return alert;
}

QString LibraryStrayBytes::whatSavingLoses() const {
  const bool one = stray.count == 1;
  return QStringLiteral("Saving the library to \u201C%1\u201D leaves the %2 out, and %3 lost.")
      .arg(QFileInfo(path).fileName(), one ? QStringLiteral("byte") : QStringLiteral("bytes"),
           one ? QStringLiteral("it is") : QStringLiteral("they are"));
}

}  // namespace glimra
