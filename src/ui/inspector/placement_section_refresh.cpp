/*
 * Connects the state's change signals, and one from its edit session, to a single mark on the
 * refresher.
 */
#include "ui/inspector/placement_section_refresh.h"

#include "state/app_state.h"
#include "ui/kit/refresh_once.h"

namespace glimra {

void refreshOnPlacementChanges(AppState& state, RefreshOnce& refresh) {
  for (const auto signal :
       {&AppState::selectionChanged, &AppState::placementsChanged, &AppState::libraryChanged,
        &AppState::selectedCutLayerIDChanged, &AppState::sheetSettingsChanged}) {
    // With refresh as the context object, Qt drops the connection when it is destroyed, so the
    // captured reference never dangles.
    QObject::connect(&state, signal, &refresh, [&refresh] { refresh.mark(); });
  }
  QObject::connect(&state.editSession(), &EditSession::pathEditStickerIDChanged, &refresh,
                   [&refresh] { refresh.mark(); });
}

}  // namespace glimra
