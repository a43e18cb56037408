/*
 * Checks how the state of a sheet becomes a print request: which background reaches the renderer,
 * and what happens when a sheet holds nothing that can be printed. Settings go into a real
 * `AppState`, `sheetRenderInputs` reduces that state to plain inputs, and `buildPrintRequest`
 * turns the inputs into the request. The last test takes the same path through the print queue and
 * a `SidecarBridge`, so a failed build shows up as the status of a job.
 */
#include "state/print_request_builder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>
#include <QTemporaryDir>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"
#include "support/fifo_rescue.h"
#include "support/virtual_clock.h"

namespace glimra {
namespace {

// Members are built from top to bottom and each later one may point at an earlier one, so `state`
// stays last: it is destroyed before the clock and the stores it was given.
struct PrintRequestBuilder : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
};

TEST_F(PrintRequestBuilder, BackgroundFollowsWhatTheSheetShows) {
  defaults.setText("defaultBackgroundPath", "/bg/default.png");
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(Qt::blue);
  const std::string own = folder.filePath("own.png").toStdString();
  ASSERT_TRUE(pixel.save(QString::fromStdString(own)));
  struct Case {
    bool shown;
    std::optional<std::string> color;
    std::optional<std::string> overridePath;
    bool usesDefault;
    std::optional<std::string> path;
    std::optional<std::string> expectedColor;
  };
  // The order of precedence, row by row: a non-empty colour beats an image, and an empty colour
  // counts as none. An override path is used when its file exists; an empty or missing one gives
  // way to the global default if that is allowed, otherwise to no background. A hidden background
  // yields neither value, whatever is set.
  const std::vector<Case> cases{
      {true, "#FF0000", own, true, std::nullopt, "#FF0000"},
      {true, "", own, true, own, std::nullopt},
      {true, std::nullopt, "", true, "/bg/default.png", std::nullopt},
      {true, std::nullopt, "/bg/missing.png", true, "/bg/default.png", std::nullopt},
      {true, std::nullopt, "/bg/missing.png", false, std::nullopt, std::nullopt},
      {true, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {false, "#FF0000", own, true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto settings = state.sheetSettings();
    settings.backgroundColorHex = c.color;
    settings.backgroundOverridePath = c.overridePath;
    settings.backgroundUsesGlobalDefault = c.usesDefault;
    state.setSheetSettings(settings);
    state.setShowBackground(c.shown);
    const PrintRequestInputs inputs = sheetRenderInputs(state);
    EXPECT_EQ(inputs.backgroundPath, c.path);
    EXPECT_EQ(inputs.backgroundColorHex, c.expectedColor);
  }
}

TEST_F(PrintRequestBuilder, BackgroundThatIsNoRegularFileIsNeverOpened) {
  const QString fifo = folder.filePath("background.png");
  // Opening a FIFO to read blocks until a writer appears, so a builder that opened this path would
  // hang instead of failing. That is why the call below runs under a guard.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  auto settings = state.sheetSettings();
  settings.backgroundOverridePath = fifo.toStdString();
  settings.backgroundUsesGlobalDefault = false;
  state.setSheetSettings(settings);
  state.setShowBackground(true);

  bool rescued = false;
  const PrintJobRequest request = testing::callGuardingFifo(
      fifo, [this] { return buildPrintRequest(sheetRenderInputs(state)); }, rescued);
  EXPECT_FALSE(rescued) << "building the request opened the FIFO";
  // An unusable background is dropped without failing the request: the sheet is still rendered.
  EXPECT_TRUE(request.renderedJPGBase64);
  EXPECT_EQ(sheetRenderInputs(state).backgroundPath, std::nullopt);
}

TEST_F(PrintRequestBuilder, StickersWithoutImageFilesFailTheJobWithTheSheetsNoun) {
  knownPrinters.setTrustedOnlyMode(false);
  // The sticker gets a name but no file, so the sheet has a placement and yet no image to send.
  Sticker sticker;
  sticker.name = "No file";
  state.setLibrary({StickerGroup{Uuid::random(), "Group", StickerGroup::Kind::local, {sticker}}});
  Placement placement;
  placement.stickerID = sticker.id;
  placement.size = {96, 96};
  placement.position = {192, 336};
  state.setPlacements({placement});

  SidecarBridge bridge(
      [](const AppState& sheet) -> QCoro::Task<PrintJobRequest> {
        co_return buildPrintRequest(sheetRenderInputs(sheet));
      },
      clock);
  bridge.attach(&state, nullptr);
  bridge.installAppStateHooks();
  const DiscoveredDevice printer{"S", "S", "S", DiscoveredDevice::Transport::usb, "S"};
  for (const auto& [media, noun] : std::vector<std::pair<MediaType, std::string>>{
           {MediaType::printAndCut, "stickers"}, {MediaType::printOnly, "images"}}) {
    auto settings = state.sheetSettings();
    settings.mediaType = media;
    state.setSheetSettings(settings);
    // The builder finishes without suspending, so the job has already failed when this call
    // returns and the clock need not be moved. The queue keeps the first pass's job, hence
    // `back()` for the newest.
    state.printQueue().enqueuePrintJob(printer);
    const PrintQueueJob& job = state.printQueue().printQueue().back();
    EXPECT_EQ(job.status, PrintQueueStatus::error);
    EXPECT_EQ(job.statusMessage, "Unexpected printer response: No file-backed " + noun +
                                     " on sheet - nothing to send to printer");
  }
}

}  // namespace
}  // namespace glimra
