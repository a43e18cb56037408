/*
 * Gives inspector tests an application state that runs on a virtual clock, scripted dialogs and a
 * defaults file in a temporary folder. The order of the members matters: the folder comes before
 * the defaults file in it, and the services before the state that takes their addresses. The
 * helpers change the state through its own calls and return new IDs for the test to use.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "geometry/deferred_cut_resolver.h"
#include "model/sticker_group.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/fake_dialogs.h"
#include "support/virtual_clock.h"

namespace glimra::testing {

// An application state with its own defaults, clock and scripted dialogs, for the
// inspector's behaviour.
struct InspectorFixture : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  VirtualClock clock;
  FakeDialogs dialogs;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters, &dialogs}};
  // The views' cuts, answered at once: a test sees them drawn without waiting.
  DeferredCutResolver immediateCuts{nullptr};

  // Lets a discovered printer take a job without being trusted first.
  InspectorFixture() { knownPrinters.setTrustedOnlyMode(false); }

  Uuid addSticker(const std::string& name) {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = name;
    // The first sticker creates the group if there is none; later ones join the front group.
    state.updateLibrary([&](std::vector<StickerGroup>& groups) {
      if (groups.empty()) groups.push_back(StickerGroup{Uuid::random(), "Local"});
      groups.front().stickers.push_back(sticker);
    });
    return sticker.id;
  }

  // The sticker ID is not checked, so a test can place an orphan.
  Uuid place(const Uuid& stickerID, bool visible = true) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = stickerID;
    placement.visible = visible;
    state.updatePlacements([&](std::vector<Placement>& list) { list.push_back(placement); });
    return placement.id;
  }

  // Changes a copy and sets it whole, so fields changed together arrive together.
  void editSheet(const std::function<void(SheetSettings&)>& change) {
    SheetSettings settings = state.sheetSettings();
    change(settings);
    state.setSheetSettings(std::move(settings));
  }

  static DiscoveredDevice printer(
      std::string id, std::string name, std::optional<std::string> serial = std::nullopt,
      DiscoveredDevice::Transport transport = DiscoveredDevice::Transport::usb) {
    DiscoveredDevice device;
    device.id = std::move(id);
    device.name = std::move(name);
    device.serial = std::move(serial);
    device.transport = transport;
    return device;
  }
};

}  // namespace glimra::testing
