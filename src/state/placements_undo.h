#pragma once

#include <set>
#include <utility>
#include <vector>

#include "model/placement.h"
#include "platform/undo_manager.h"
#include "platform/uuid.h"
#include "state/app_state.h"

namespace glimra {

// The sheet's placements, the selection and the packing's record of placed stickers, as an
// undo that rewrites them directly puts them back. Putting them back ends the path editing
// of a sticker whose placements it takes away, as deleting them does.
struct PlacementsSnapshot {
  std::vector<Placement> placements;
  std::set<Uuid> selection;
  std::set<Uuid> autoPackedStickerIDs;

  static PlacementsSnapshot of(const AppState& state);
  void restore(AppState& state) const;
};

// Deleting the placements of the sticker whose cut path is being edited ends the path
// editing; deleting other placements leaves it.
void endPathEditingOf(AppState& state, const std::vector<Placement>& removed);

// Registers the return to `snapshot`. Running it registers the return to what it replaced,
// so every undo of it can be redone and every redo undone.
void registerSnapshotRestore(AppState& state, UndoManager* undoManager,
                             PlacementsSnapshot snapshot);

// Registers `inverse`, an undo that rewrites only the placements, the selection and the
// packing's record, so that it can be redone: before it runs it takes a snapshot, and the
// return to that snapshot becomes its redo. Keeps the step's name as it is.
template <class Inverse>
void registerRedoablePlacementsUndo(AppState& state, UndoManager* undoManager, Inverse inverse) {
  registerGuardedUndo(state, undoManager,
                      [undoManager, inverse = std::move(inverse)](AppState& self) {
                        PlacementsSnapshot before = PlacementsSnapshot::of(self);
                        inverse(self);
                        registerSnapshotRestore(self, undoManager, std::move(before));
                      });
}

// The same, naming the step.
template <class Inverse>
void registerRedoablePlacementsUndo(AppState& state, UndoManager* undoManager,
                                    const QString& actionName, Inverse inverse) {
  if (undoManager == nullptr) return;
  registerRedoablePlacementsUndo(state, undoManager, std::move(inverse));
  undoManager->setActionName(actionName);
}

}  // namespace glimra
