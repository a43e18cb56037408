/*
 * Checks the rules AppState applies to values set on it: what marks the document modified, what
 * reaches the stored defaults, and which answers are derived from other values. Every test builds
 * its state over a defaults file in its own temporary folder, so nothing carries over between
 * tests. States made within one test share those defaults and the known printer store, so one can
 * read back what another stored.
 */
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"

namespace glimra {
namespace {

// The order of the members matters: the defaults need the folder's path and the printer store
// needs the defaults. Destruction runs in reverse, so the folder goes last.
struct AppStateFixture : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};

  std::unique_ptr<AppState> makeState() {
    return std::make_unique<AppState>(AppState::Services{nullptr, &defaults, &knownPrinters});
  }
};

TEST_F(AppStateFixture, NewStateHoldsAnUntitledUnmodifiedDocument) {
  const auto state = makeState();
  EXPECT_FALSE(state->documentURL());
  EXPECT_FALSE(state->documentModified());
  EXPECT_TRUE(state->placements().empty());
  EXPECT_EQ(state->sheetSettings().mediaType, MediaType::printAndCut);
  EXPECT_EQ(state->sheetSettings().sheetCopies, 1);
  EXPECT_EQ(state->sheetSettings().customWidthInches, 4);
  EXPECT_EQ(state->sheetSettings().customHeightInches, 7);
  EXPECT_EQ(state->canvasView().zoom(), 1);
  EXPECT_TRUE(state->showCutPreview());
  EXPECT_TRUE(state->showBackground());
  EXPECT_TRUE(state->lockAspectRatio());
  EXPECT_EQ(state->printer(), PrinterState{});
  EXPECT_TRUE(state->printQueue().printQueue().empty());
  EXPECT_EQ(state->canvasView().canvasViewSize.width, 800);
}

TEST_F(AppStateFixture, ChangeTrackingFollowsEachFieldsRule) {
  const auto state = makeState();
  QSignalSpy settingsSpy(state.get(), &AppState::sheetSettingsChanged);

  state->setSheetSettings(state->sheetSettings());
  EXPECT_FALSE(state->documentModified()) << "an equal value is not a change";
  EXPECT_EQ(settingsSpy.count(), 1) << "but it is still announced";

  // While this is set, the three assignments below take effect without marking the document. The
  // lock is stored too, which is why locking again afterwards counts as unchanged.
  state->suppressDirty = true;
  auto settings = state->sheetSettings();
  settings.sheetCopies = 3;
  state->setSheetSettings(settings);
  state->setPlacements({});
  state->setLayoutLocked(true);
  EXPECT_FALSE(state->documentModified());
  state->suppressDirty = false;

  state->setLayoutLocked(true);
  EXPECT_FALSE(state->documentModified()) << "an unchanged lock is not a change";
  state->setPlacements(state->placements());
  EXPECT_TRUE(state->documentModified()) << "assigning placements always is";

  state->setDocumentModified(false);
  // The suppressed change left 3 stored, so 4 differs and marks the document.
  settings.sheetCopies = 4;
  state->setSheetSettings(settings);
  EXPECT_TRUE(state->documentModified());
}

TEST_F(AppStateFixture, PreferredPrinterPersistsAndAbsentRemovesIt) {
  // Each call makes a state that is gone by the end of its statement, so the ID can only come back
  // through the defaults.
  makeState()->setPreferredPrinterID("usb:ABC");
  EXPECT_EQ(makeState()->preferredPrinterID(), "usb:ABC");
  makeState()->setPreferredPrinterID(std::nullopt);
  EXPECT_FALSE(defaults.text("preferredPrinterID"));
  EXPECT_FALSE(makeState()->preferredPrinterID());
}

TEST_F(AppStateFixture, SelectablePrintersFollowTheTrustedOnlySwitch) {
  const auto state = makeState();
  const DiscoveredDevice trusted{"a", "A", "S1"};
  const DiscoveredDevice untrusted{"b", "B", "S2"};
  const DiscoveredDevice noSerial{"c", "C", std::nullopt};
  const DiscoveredDevice emptySerial{"d", "D", ""};
  state->setDiscoveredPrinters({trusted, untrusted, noSerial, emptySerial});
  knownPrinters.setTrustedOnlyMode(false);
  EXPECT_EQ(state->selectablePrinters().size(), 4u);

  // The store is changed directly, after the state got its devices, so the list has to follow the
  // store's present mode and serials. Devices with no serial or an empty one stay out.
  knownPrinters.setTrustedOnlyMode(true);
  EXPECT_TRUE(state->selectablePrinters().empty());
  knownPrinters.trustSerial("S1");
  EXPECT_EQ(state->selectablePrinters(), std::vector{trusted});
}

TEST_F(AppStateFixture, CutPreviewNeedsMediaThatCuts) {
  const auto state = makeState();
  struct Case {
    MediaType media;
    bool customSupportsCut;
    bool visible;
  };
  // In the first two rows the flag contradicts the media and is ignored: printAndCut shows the
  // preview with it off, printOnly hides it with it on. Only custom media follows the flag.
  for (const auto& c :
       {Case{MediaType::printAndCut, false, true}, Case{MediaType::printOnly, true, false},
        Case{MediaType::custom, true, true}, Case{MediaType::custom, false, false}}) {
    auto settings = state->sheetSettings();
    settings.mediaType = c.media;
    settings.customSupportsCut = c.customSupportsCut;
    state->setSheetSettings(settings);
    EXPECT_EQ(state->isCutPreviewVisible(), c.visible);
    EXPECT_EQ(state->itemNoun(), c.visible ? "Sticker" : "Image");
  }
}

TEST_F(AppStateFixture, LibraryEditsMarkTheDocumentOnlyWhenTheStickerIsPlaced) {
  const auto state = makeState();
  Sticker first;
  first.id = Uuid::random();
  Sticker second;
  second.id = Uuid::random();
  state->setLibrary(
      {StickerGroup{Uuid::random(), "G", StickerGroup::Kind::local, {first, second}}});
  EXPECT_EQ(state->locateSticker(second.id), (StickerLocation{0, 1}));
  ASSERT_NE(state->sticker(first.id), nullptr);

  Placement placement;
  placement.stickerID = first.id;
  // Assigning placements would itself mark the document, and the check for the unplaced sticker
  // would then fail.
  state->suppressDirty = true;
  state->setPlacements({placement});
  state->suppressDirty = false;

  state->markDirtyIfPlaced(second.id);
  EXPECT_FALSE(state->documentModified());
  state->markDirtyIfPlaced(first.id);
  EXPECT_TRUE(state->documentModified());
}

}  // namespace
}  // namespace glimra
