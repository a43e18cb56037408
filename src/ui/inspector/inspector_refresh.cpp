/*
 * Connects the signals behind what the inspector shows to a single RefreshOnce, which is only
 * marked here and does the refreshing itself. Changes to the user defaults pass through a filter
 * on their key first.
 */
#include "ui/inspector/inspector_refresh.h"

#include <QString>
#include <algorithm>
#include <array>
#include <string_view>

#include "library/background_library.h"
#include "model/custom_media_type.h"
#include "platform/user_defaults.h"
#include "printercontrol/device_naming.h"
#include "state/app_state.h"
#include "ui/kit/refresh_once.h"

namespace glimra {

namespace {

bool isInspectedDefault(const QString& key) {
  // The sheet's default background and the background library, the media picker's custom
  // types and the printers' own names. Section order and folding follow their own keys.
  static constexpr std::array kShown{kDefaultBackgroundPathKey, kBackgroundLibraryItemsKey,
                                     kCustomMediaTypesKey, kPrinterDisplayNameOverridesKey};
  return std::any_of(kShown.begin(), kShown.end(), [&key](std::string_view shown) {
    // The length is passed along because a string_view need not end in a null character.
    return key == QLatin1String(shown.data(), static_cast<qsizetype>(shown.size()));
  });
}

}  // namespace

void refreshOnInspectedChanges(AppState& state, RefreshOnce& refresh) {
  const auto mark = [&refresh] { refresh.mark(); };
  // The list compiles only while all its signals have the same member pointer type; one with other
  // parameters needs its own connect call.
  for (const auto signal :
       {&AppState::selectionChanged, &AppState::selectedLibraryStickerIDChanged,
        &AppState::placementsChanged, &AppState::libraryChanged, &AppState::sheetSettingsChanged,
        &AppState::layoutLockedChanged, &AppState::printerChanged,
        &AppState::discoveredPrintersChanged, &AppState::preferredPrinterIDChanged,
        &AppState::isScanningPrintersChanged, &AppState::lockAspectRatioChanged,
        &AppState::selectedCutLayerIDChanged}) {
    // With refresh as the context object, the connection ends when either side is destroyed, so
    // the captured reference is not used after refresh is gone.
    QObject::connect(&state, signal, &refresh, mark);
  }
  QObject::connect(&state.editSession(), &EditSession::pathEditStickerIDChanged, &refresh, mark);
  QObject::connect(&state.printQueue(), &PrintQueue::printQueueChanged, &refresh, mark);
  QObject::connect(&state.defaults(), &UserDefaults::changed, &refresh,
                   [&refresh](const QString& key) {
                     if (isInspectedDefault(key)) refresh.mark();
                   });
}

}  // namespace glimra
