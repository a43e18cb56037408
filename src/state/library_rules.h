#pragma once

#include <QString>
#include <cstddef>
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

}  // namespace glimra
