/*
 * Builds a real application state for canvas tests and changes it through the state's own update
 * calls. A test adds a sticker, passes the returned id to place(), then uses the placement's id
 * with editPlacement() and placement().
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/sticker_group.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "sheet_fixture.h"
#include "state/app_state.h"

namespace glimra::testing {

// An application state with its own defaults, for the canvas's behaviour: stickers go to
// its library and placements onto its sheet, each change announced as the state does.
struct CanvasStateFixture : ::testing::Test {
  // Declaration order matters: each member here is built from those above it, and destruction runs
  // in reverse, so the state goes first and the folder last.
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};

  std::string writeImage(const QString& name, const QColor& color) {
    return SheetFixture::writeImageFile(folder, name, color);
  }

  Uuid addSticker(std::optional<std::string> file, std::vector<StickerCutLayer> layers,
                  bool cropToCut = false) {
    const Sticker sticker =
        SheetFixture::makeSticker(std::move(file), std::move(layers), cropToCut);
    state.updateLibrary([&](std::vector<StickerGroup>& library) {
      // The first sticker creates the group; later ones join it.
      if (library.empty()) library.push_back(StickerGroup{Uuid::random(), "Local"});
      library.front().stickers.push_back(sticker);
    });
    return sticker.id;
  }

  Uuid place(const Uuid& stickerID, Point centre, Size size) {
    const Placement placement = SheetFixture::makePlacement(stickerID, centre, size);
    state.updatePlacements(
        [&](std::vector<Placement>& placements) { placements.push_back(placement); });
    return placement.id;
  }

  // An id with no match leaves the placements as they were, without an error.
  void editPlacement(const Uuid& id, const std::function<void(Placement&)>& change) {
    state.updatePlacements([&](std::vector<Placement>& placements) {
      for (Placement& placement : placements) {
        if (placement.id == id) change(placement);
      }
    });
  }

  // Copy whatever must outlast a later change: place() appends to the list, which can move its
  // elements.
  const Placement& placement(const Uuid& id) const {
    for (const Placement& candidate : state.placements()) {
      if (candidate.id == id) return candidate;
    }
    throw std::logic_error("no such placement");
  }

  void setMedia(MediaType media) {
    // Starting from a copy keeps the other sheet settings unchanged.
    SheetSettings settings = state.sheetSettings();
    settings.mediaType = media;
    state.setSheetSettings(settings);
  }
};

}  // namespace glimra::testing
