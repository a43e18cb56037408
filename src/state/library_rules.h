#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "platform/dialogs.h"
#include "platform/uuid.h"

namespace glimra {

class AppState;
class UndoManager;

// The centre of the next copy of a sticker placed from the library: the sheet's centre, moved
// 10 points down and right for every copy already on the sheet.
Point nextPlacementCentre(Size sheet, std::size_t copiesOnSheet);
std::size_t placementCount(const std::vector<Placement>& placements,
                           const std::set<Uuid>& stickerIDs);
// Places a new copy of a library sticker, fitted to the sheet at 300 dots per inch, at
// nextPlacementCentre; nothing for a sticker the library does not have.
void placeNextCopy(AppState& state, const Uuid& stickerID, UndoManager* undoManager);

// --- Confirmations -----------------------------------------------------------------------------
// Removing stickers also takes their placements off the sheet, and none of it can be undone,
// so the commands ask first: always for clearing the library, and for removing a group or a
// sticker when the sheet shows it. The first button goes on.
Alert clearLibraryAlert(std::size_t stickerCount);
Alert removeGroupAlert(const std::string& groupName, std::size_t placementsOnSheet);
Alert removeStickerAlert(const std::string& stickerName, std::size_t placementsOnSheet);

// What Load Library… throws away: the library in use and its stickers' placements on the sheet.
struct ReplacedLibrary {
  std::size_t stickers = 0;
  std::size_t groups = 0;
  std::size_t placementsOnSheet = 0;
  // The library file in use; nothing for the library kept by Glimra.
  std::optional<QString> file;
  // Changes made since that file was last written.
  bool unsavedChanges = false;
};
// Load Library… asks before it replaces a library that holds stickers, naming the file
// `fileName` it loads and what is lost. The first button loads.
Alert loadLibraryAlert(const QString& fileName, const ReplacedLibrary& replaced);

}  // namespace glimra
