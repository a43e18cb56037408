/*
 * Puts into words what the user is told or asked about a document. The texts on work under way
 * build on each other: a phrase for each kind, the phrases joined into one list, and that list set
 * into the warning about unsaved changes. The counts come from the caller's map, and its key
 * order, which is the order the kinds are declared in, is the order of the phrases.
 */
#include "state/document_texts.h"

#include <QFileInfo>
#include <QStringList>

namespace glimra {

QString documentTitleFor(const std::optional<QString>& documentPath) {
  if (!documentPath) return QStringLiteral("Untitled");
  // Only the last suffix is cut: "Cats.v2.json" is shown as "Cats.v2".
  return QFileInfo(*documentPath).completeBaseName();
}

void showDocumentError(Dialogs* dialogs, const QString& what, const std::exception& error) {
  if (dialogs == nullptr) return;
  Alert alert;
  alert.style = Alert::Style::critical;
  alert.message = what;
  alert.informativeText = QString::fromUtf8(error.what());
  dialogs->runAlert(alert);
}

SaveChangesAnswer askSaveChanges(Dialogs* dialogs, const QString& name,
                                 const QString& informativeText, const LiveText* followed) {
  if (dialogs == nullptr) return SaveChangesAnswer::cancel;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = QStringLiteral("Save changes to \u201c%1\u201d?").arg(name);
  alert.informativeText = informativeText;
  alert.followedText = followed;
  alert.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
  // The case numbers are positions in the button list above, so the two must change together. A
  // result that is neither 0 nor 1 counts as Cancel, which keeps the document.
  switch (dialogs->runAlert(alert).button) {
    case 0:
      return SaveChangesAnswer::save;
    case 1:
      return SaveChangesAnswer::dontSave;
    default:
      return SaveChangesAnswer::cancel;
  }
}

namespace {

// Whole phrases for one and for many, since some kinds change more than an ending. A count of zero
// would get the plural wording, so the caller leaves zeros out.
QString piecesText(DocumentWork::Kind kind, int count) {
  const bool one = count == 1;
  switch (kind) {
    case DocumentWork::Kind::photoAdded:
      return one ? QStringLiteral("a photo being added to the sheet")
                 : QStringLiteral("%1 photos being added to the sheet").arg(count);
    case DocumentWork::Kind::backgroundRemoved:
      return one ? QStringLiteral("a background being removed")
                 : QStringLiteral("%1 backgrounds being removed").arg(count);
    case DocumentWork::Kind::backgroundFilled:
      return one ? QStringLiteral("a background being filled")
                 : QStringLiteral("%1 backgrounds being filled").arg(count);
    case DocumentWork::Kind::cutPathTraced:
      return one ? QStringLiteral("a cut path being traced")
                 : QStringLiteral("%1 cut paths being traced").arg(count);
    case DocumentWork::Kind::stickerMoved:
      return one ? QStringLiteral("a sticker being moved")
                 : QStringLiteral("%1 stickers being moved").arg(count);
    case DocumentWork::Kind::stickerResized:
      return one ? QStringLiteral("a sticker being resized")
                 : QStringLiteral("%1 stickers being resized").arg(count);
    case DocumentWork::Kind::sheetPacked:
      return one ? QStringLiteral("the sheet being packed")
                 : QStringLiteral("%1 packings of the sheet").arg(count);
    case DocumentWork::Kind::sheetArranged:
      return one ? QStringLiteral("the sheet being arranged")
                 : QStringLiteral("%1 arrangements of the sheet").arg(count);
    case DocumentWork::Kind::cutPathBaked:
      return one ? QStringLiteral("a cut path being baked")
                 : QStringLiteral("%1 cut paths being baked").arg(count);
  }
  // The switch has no default, so a compiler can warn when a new kind lacks its phrase; only a
  // value outside the enumeration gets here.
  return {};
}

}  // namespace

QString workUnderWayText(const std::map<DocumentWork::Kind, int>& underWay) {
  QStringList pieces;
  for (const auto& [kind, count] : underWay) {
    if (count > 0) pieces.append(piecesText(kind, count));
  }
  // No piece gives an empty text and one piece stands alone; takeLast below must not meet an empty
  // list.
  if (pieces.size() < 2) return pieces.join(QString());
  const QString last = pieces.takeLast();
  // Pieces a, b and c become "a, b and c"; with two, the join has a single entry and adds no
  // comma.
  return pieces.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString unsavedChangesText(const std::map<DocumentWork::Kind, int>& underWay) {
  const QString lost = QStringLiteral("Your changes will be lost if you don't save them.");
  int count = 0;
  // Adds up pieces of work, not kinds: two photos and one trace make 3 changes, though the list
  // names two phrases.
  for (const auto& [kind, pieces] : underWay) count += pieces;
  if (count == 0) return lost;
  const QString what = workUnderWayText(underWay);
  // The count is filled in before the list because each arg replaces the lowest-numbered marker
  // still left.
  return count == 1
             ? lost +
                   QStringLiteral(" 1 change is still on the way: %1; Save waits for it.").arg(what)
             : lost + QStringLiteral(" %1 changes are still on the way: %2; Save waits for them.")
                          .arg(count)
                          .arg(what);
}

}  // namespace glimra
