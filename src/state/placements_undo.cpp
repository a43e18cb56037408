/*
 * Captures the sheet's placement state as one value, writes it back, and turns each write-back
 * into a step of its own. A registered step hands its snapshot to restore and then registers again
 * through the same function, so undo and redo alternate between two full states.
 */
#include "state/placements_undo.h"

#include <algorithm>

namespace glimra {

PlacementsSnapshot PlacementsSnapshot::of(const AppState& state) {
  return {state.placements(), state.selection(), state.autoPackedStickerIDs};
}

void endPathEditingOf(AppState& state, const std::vector<Placement>& removed) {
  const auto& editing = state.editSession().pathEditStickerID();
  if (!editing) return;
  // One removed placement of the edited sticker is enough, even when others of it stay on the
  // sheet.
  const bool affected = std::any_of(removed.begin(), removed.end(),
                                    [&](const Placement& p) { return p.stickerID == *editing; });
  if (!affected) return;
  state.editSession().endPathEditing();
}

void PlacementsSnapshot::restore(AppState& state) const {
  std::vector<Placement> removed;
  // Matched by ID, so a moved placement counts as kept: with A and B on the sheet and only A in
  // the snapshot, `removed` holds B.
  for (const Placement& current : state.placements()) {
    const bool kept = std::any_of(placements.begin(), placements.end(),
                                  [&](const Placement& p) { return p.id == current.id; });
    if (!kept) removed.push_back(current);
  }
  state.setPlacements(placements);
  endPathEditingOf(state, removed);
  state.setSelection(selection);
  state.autoPackedStickerIDs = autoPackedStickerIDs;
}

void registerSnapshotRestore(AppState& state, UndoManager* undoManager,
                             PlacementsSnapshot snapshot) {
  registerGuardedUndo(state, undoManager,
                      [undoManager, snapshot = std::move(snapshot)](AppState& self) {
                        // Taken first, because restore overwrites the state it records.
                        PlacementsSnapshot replaced = PlacementsSnapshot::of(self);
                        snapshot.restore(self);
                        registerSnapshotRestore(self, undoManager, std::move(replaced));
                      });
}

}  // namespace glimra
