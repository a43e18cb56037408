/*
 * Works out where the next copy of a library sticker lands and words the questions asked before
 * stickers are lost. Placing a copy counts the sticker's placements first and shifts the new one
 * by that count. The alerts are only built here, all through confirmation(), and change nothing
 * themselves: the counts and names they tell must be taken by the caller before anything is
 * removed.
 */
#include "state/library_rules.h"

#include <QFileInfo>

#include "state/app_state.h"

namespace glimra {

namespace {

QString quoted(const QString& name) {
  return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

QString quoted(const std::string& name) {
  return quoted(QString::fromStdString(name));
}

// "1 sticker", "3 stickers".
QString counted(std::size_t count, const QString& noun) {
  // Zero takes the plural as well, "0 stickers", and the plural is a plain added s, so the noun
  // has to be one that forms it that way.
  return QStringLiteral("%1 %2%3").arg(count).arg(noun,
                                                  count == 1 ? QString() : QStringLiteral("s"));
}

// Expects at least one placement, as the question is asked only for a sticker that the sheet
// shows.
QString placementsSentence(std::size_t count) {
  return count == 1 ? QStringLiteral("Its placement on the sheet is removed too.")
                    : QStringLiteral("Its %1 placements on the sheet are removed too.").arg(count);
}

Alert confirmation(QString message, QString informativeText, QString action) {
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = std::move(message);
  alert.informativeText = std::move(informativeText);
  // The order matters: the action has to stay the first button, which is the one that goes on,
  // with Cancel second.
  alert.buttons = {std::move(action), QStringLiteral("Cancel")};
  return alert;
}

}  // namespace

Point nextPlacementCentre(Size sheet, std::size_t copiesOnSheet) {
  // On a sheet of 600 by 800 that already has 2 copies, the offset is 20 and the next centre is
  // (320, 420). With no copies it is the middle, (300, 400).
  const double offset = 10.0 * static_cast<double>(copiesOnSheet);
  return {sheet.width / 2 + offset, sheet.height / 2 + offset};
}

// Counts placements, not stickers: one sticker placed three times counts 3, and an empty set of
// IDs gives 0.
std::size_t placementCount(const std::vector<Placement>& placements,
                           const std::set<Uuid>& stickerIDs) {
  std::size_t count = 0;
  for (const Placement& placement : placements) {
    if (stickerIDs.contains(placement.stickerID)) ++count;
  }
  return count;
}

void placeNextCopy(AppState& state, const Uuid& stickerID, UndoManager* undoManager) {
  const Sticker* sticker = state.sticker(stickerID);
  if (sticker == nullptr) return;
  const Size sheet{state.sheetWidthPx(), state.sheetHeightPx()};
  const Size size = sticker->initialPlacementSize(sheet, false, 300);
  // Counted before the new copy is added, so the first copy gets no offset and the second is moved
  // by 10. Only this sticker's placements count; copies of others do not move it.
  const Point centre = nextPlacementCentre(sheet, placementCount(state.placements(), {stickerID}));
  state.addSticker(stickerID, centre, size, undoManager);
}

Alert clearLibraryAlert(std::size_t stickerCount) {
  const QString what = stickerCount == 1 ? QStringLiteral("its sticker")
                                         : QStringLiteral("all %1 stickers").arg(stickerCount);
  return confirmation(QStringLiteral("Clear the whole library?"),
                      QStringLiteral("This removes %1 and every group, deletes the library's "
                                     "stored images and takes the stickers off the sheet. It "
                                     "cannot be undone.")
                          .arg(what),
                      QStringLiteral("Clear Library"));
}

Alert removeGroupAlert(const std::string& groupName, std::size_t placementsOnSheet) {
  return confirmation(QStringLiteral("Remove the group %1?").arg(quoted(groupName)),
                      (placementsOnSheet == 1
                           ? QStringLiteral("One of its stickers is on the sheet; that placement "
                                            "is removed too.")
                           : QStringLiteral("Its stickers have %1 placements on the sheet; they "
                                            "are removed too.")
                                 .arg(placementsOnSheet)) +
                          QStringLiteral(" This cannot be undone."),
                      QStringLiteral("Remove Group"));
}

Alert removeStickerAlert(const std::string& stickerName, std::size_t placementsOnSheet) {
  return confirmation(
      QStringLiteral("Remove %1 from the library?").arg(quoted(stickerName)),
      placementsSentence(placementsOnSheet) + QStringLiteral(" This cannot be undone."),
      QStringLiteral("Remove"));
}

Alert loadLibraryAlert(const QString& fileName, const ReplacedLibrary& replaced) {
  // The sentence is left without its full stop so that the placements can join it. With 12
  // stickers, 1 group and 3 placements it becomes "The library in use, 12 stickers in 1 group, is
  // removed and its 3 placements are taken off the sheet. This cannot be undone."
  QString text = QStringLiteral("The library in use, %1 in %2, is removed")
                     .arg(counted(replaced.stickers, QStringLiteral("sticker")),
                          counted(replaced.groups, QStringLiteral("group")));
  if (replaced.placementsOnSheet > 0) {
    text += QStringLiteral(" and %1 taken off the sheet")
                .arg(replaced.placementsOnSheet == 1
                         ? QStringLiteral("its placement is")
                         : QStringLiteral("its %1 placements are").arg(replaced.placementsOnSheet));
  }
  text += QStringLiteral(". This cannot be undone.");
  // Without a file the warning is given whatever unsavedChanges says, since no file holds the
  // stickers. With a file, only unsaved changes are worth a sentence: the rest can be loaded from
  // it again.
  if (!replaced.file) {
    text += QStringLiteral(
        " Glimra keeps no other copy of these stickers: to keep them, cancel "
        "and save them first with Save Library\u2026");
  } else if (replaced.unsavedChanges) {
    // Just the file's name is shown, without its folder.
    text += QStringLiteral(" The changes not yet saved to %1 are lost.")
                .arg(quoted(QFileInfo(*replaced.file).fileName()));
  }
  return confirmation(QStringLiteral("Replace the library with %1?").arg(quoted(fileName)), text,
                      QStringLiteral("Load Library"));
}

}  // namespace glimra
