#include "state/print_request_builder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"
#include "support/virtual_clock.h"

namespace glimra {
namespace {

struct PrintRequestBuilder : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
};

TEST_F(PrintRequestBuilder, BackgroundFollowsWhatTheSheetShows) {
  defaults.setText("defaultBackgroundPath", "/bg/default.png");
  struct Case {
    bool shown;
    std::optional<std::string> color;
    std::optional<std::string> overridePath;
    bool usesDefault;
    std::optional<std::string> path;
    std::optional<std::string> expectedColor;
  };
  const std::vector<Case> cases{
      {true, "#FF0000", "/bg/own.png", true, std::nullopt, "#FF0000"},
      {true, "", "/bg/own.png", true, "/bg/own.png", std::nullopt},
      {true, std::nullopt, "", true, "/bg/default.png", std::nullopt},
      {true, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {false, "#FF0000", "/bg/own.png", true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto settings = state.sheetSettings();
    settings.backgroundColorHex = c.color;
    settings.backgroundOverridePath = c.overridePath;
    settings.backgroundUsesGlobalDefault = c.usesDefault;
    state.setSheetSettings(settings);
    state.setShowBackground(c.shown);
    const PrintRequestInputs inputs = printRequestInputs(state);
    EXPECT_EQ(inputs.backgroundPath, c.path);
    EXPECT_EQ(inputs.backgroundColorHex, c.expectedColor);
  }
}

TEST_F(PrintRequestBuilder, StickersWithoutImageFilesFailTheJobWithTheSheetsNoun) {
  knownPrinters.setTrustedOnlyMode(false);
  Sticker sticker;
  sticker.name = "No file";
  state.setLibrary({StickerGroup{Uuid::random(), "Group", StickerGroup::Kind::local, {sticker}}});
  Placement placement;
  placement.stickerID = sticker.id;
  placement.size = {96, 96};
  placement.position = {192, 336};
  state.setPlacements({placement});

  SidecarBridge bridge(buildPrintRequest, clock);
  bridge.attach(&state, nullptr);
  bridge.installAppStateHooks();
  const DiscoveredDevice printer{"S", "S", "S", DiscoveredDevice::Transport::usb, "S"};
  for (const auto& [media, noun] : std::vector<std::pair<MediaType, std::string>>{
           {MediaType::printAndCut, "stickers"}, {MediaType::printOnly, "images"}}) {
    auto settings = state.sheetSettings();
    settings.mediaType = media;
    state.setSheetSettings(settings);
    state.printQueue().enqueuePrintJob(printer);
    const PrintQueueJob& job = state.printQueue().printQueue().back();
    EXPECT_EQ(job.status, PrintQueueStatus::error);
    EXPECT_EQ(job.statusMessage, "Unexpected printer response: No file-backed " + noun +
                                     " on sheet - nothing to send to printer");
  }
}

}  // namespace
}  // namespace glimra
