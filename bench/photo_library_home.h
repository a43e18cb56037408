#pragma once

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "scoped_data_home.h"
#include "state/app_state.h"
#include "support/virtual_clock.h"

namespace glimra {

// An application state in its own data folder, on a virtual clock, with a library of
// `count` 1200-px photo stickers.
struct PhotoLibraryHome {
  QTemporaryDir home;
  ScopedDataHome dataHome{home.filePath("data")};
  UserDefaults defaults{home.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  QTemporaryDir photos;

  PhotoLibraryHome() = default;
  explicit PhotoLibraryHome(int count) {
    state.setLibrary(StickerLibrary(storedPhotoLibrary(photos, count)));
  }
  void changeLibrary(int round) {
    state.updateLibrary([round](std::vector<StickerGroup>& groups) {
      groups.front().name = "Group " + std::to_string(round);
    });
  }
};

}  // namespace glimra
