#include "state/placements_undo.h"

namespace glimra {

PlacementsSnapshot PlacementsSnapshot::of(const AppState& state) {
  return {state.placements(), state.selection(), state.autoPackedStickerIDs};
}

void PlacementsSnapshot::restore(AppState& state) const {
  state.setPlacements(placements);
  state.setSelection(selection);
  state.autoPackedStickerIDs = autoPackedStickerIDs;
}

void registerSnapshotRestore(AppState& state, UndoManager* undoManager,
                             PlacementsSnapshot snapshot) {
  registerGuardedUndo(state, undoManager,
                      [undoManager, snapshot = std::move(snapshot)](AppState& self) {
                        PlacementsSnapshot replaced = PlacementsSnapshot::of(self);
                        snapshot.restore(self);
                        registerSnapshotRestore(self, undoManager, std::move(replaced));
                      });
}

}  // namespace glimra
