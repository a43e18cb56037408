#include "ui/inspector/inspector_refresh.h"

#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/kit/refresh_once.h"

namespace glimra {

void refreshOnInspectedChanges(AppState& state, RefreshOnce& refresh) {
  const auto mark = [&refresh] { refresh.mark(); };
  for (const auto signal :
       {&AppState::selectionChanged, &AppState::selectedLibraryStickerIDChanged,
        &AppState::placementsChanged, &AppState::libraryChanged, &AppState::sheetSettingsChanged,
        &AppState::layoutLockedChanged, &AppState::printerChanged,
        &AppState::discoveredPrintersChanged, &AppState::preferredPrinterIDChanged,
        &AppState::isScanningPrintersChanged, &AppState::lockAspectRatioChanged,
        &AppState::selectedCutLayerIDChanged}) {
    QObject::connect(&state, signal, &refresh, mark);
  }
  QObject::connect(&state.editSession(), &EditSession::pathEditStickerIDChanged, &refresh, mark);
  QObject::connect(&state.printQueue(), &PrintQueue::printQueueChanged, &refresh, mark);
  QObject::connect(&state.defaults(), &UserDefaults::changed, &refresh, mark);
}

}  // namespace glimra
