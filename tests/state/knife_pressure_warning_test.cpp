/*
 * Checks the warning that stands between a request for perforation and its effect on a cut layer.
 * Switching it on applies the change, opens an alert whose scripted answer keeps it or takes it
 * back, and lets that answer stand for 0.5 s of a test clock. Answers are therefore set before the
 * switch, and the clock is moved on before a fresh alert is wanted. A ticked checkbox is stored in
 * the settings and ends the warnings. The last test switches perforation off and follows which
 * peel tabs go with it.
 */
#include "state/cut_layer_fixture.h"

namespace glimra::testing {
namespace {

// The first value is the index into the alert's buttons, OK, More info and Nevermind; the second
// says whether the checkbox is ticked.
constexpr AlertAnswer kOK{0, false};
constexpr AlertAnswer kMoreInfo{1, false};
constexpr AlertAnswer kNevermind{2, false};

struct KnifePressureFixture : CutLayerFixture {
  StickerCutLayer kiss = makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8));

  void SetUp() override { setUpSticker({kiss}); }

  bool perforated() const { return layer(0).perfCut; }
  void toggleOffAndOn() {
    // Turning it off needs no warning, so only the switches on meet the gate.
    state->setCutLayerPerfCut(false, stickerID, nullptr);
    state->setCutLayerPerfCut(true, stickerID, &undo);
  }
};

TEST_F(KnifePressureFixture, WarningTextsAndAnswerThatKeeps) {
  alerts.alertAnswers = {kOK};
  state->setCutLayerPerfCut(true, stickerID, &undo);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  const Alert& alert = alerts.alerts.front();
  EXPECT_EQ(alert.message, "High knife pressure can damage your printer");
  EXPECT_EQ(alert.informativeText,
            QStringLiteral("Perf-cut and high pressure jobs can:\n\n"
                           "\u2022  Cut through media into the cutting strip\n"
                           "\u2022  Wear out the strip or blade faster\n"
                           "\u2022  Cause jams or hardware damage\n\n"
                           "Increase pressure in small steps and test before bulk jobs."));
  EXPECT_EQ(alert.buttons, (QStringList{"OK", "More info...", "Nevermind"}));
  EXPECT_EQ(alert.checkboxTitle, "Do not show this again");
  EXPECT_TRUE(perforated());
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(undo.undoActionName(), "Set Perf-Cut");

  clock.advance(std::chrono::milliseconds(400));
  toggleOffAndOn();
  EXPECT_TRUE(perforated()) << "the answer stands within 0.5 s";
  EXPECT_EQ(alerts.alerts.size(), 1u);

  // Now 1000 ms after the first answer and 600 ms after the last switch, past the half second by
  // either count.
  clock.advance(std::chrono::milliseconds(600));
  alerts.alertAnswers = {kMoreInfo};
  toggleOffAndOn();
  EXPECT_EQ(alerts.alerts.size(), 2u) << "a later request asks again";
  EXPECT_TRUE(perforated());
  ASSERT_EQ(alerts.openedUrls.size(), 1u);
  EXPECT_EQ(alerts.openedUrls.front().scheme(), "https");
  EXPECT_EQ(alerts.openedUrls.front().path(), "/support/");
  EXPECT_EQ(alerts.openedUrls.front().fragment(), "cut-settings");
}

TEST_F(KnifePressureFixture, NevermindTakesTheChangeBackAndCoversTheNextHalfSecond) {
  alerts.alertAnswers = {kNevermind};
  state->setCutLayerPerfCut(true, stickerID, &undo);
  EXPECT_FALSE(perforated());
  EXPECT_FALSE(state->documentModified()) << "nothing else changed the document";
  EXPECT_FALSE(undo.canUndo());

  // One millisecond short of the limit, so the earlier Nevermind is applied again with no second
  // alert.
  clock.advance(std::chrono::milliseconds(499));
  state->setCutLayerPerfCut(true, stickerID, &undo);
  EXPECT_FALSE(perforated());
  EXPECT_EQ(alerts.alerts.size(), 1u);
  EXPECT_TRUE(state->lastKnifePressureWarningReverted);
}

TEST_F(KnifePressureFixture, NevermindAfterOtherEditsOrAnAutosaveLeavesTheDocumentModified) {
  struct Case {
    const char* what;
    bool modifiedBefore;
    std::function<void(AppState&)> meanwhile;
    bool modifiedAfter;
  };
  const std::vector<Case> cases = {
      {"nothing, unmodified", false, [](AppState&) {}, false},
      {"nothing, modified", true, [](AppState&) {}, true},
      {"an edit", false, [](AppState& s) { s.updatePlacements([](auto&) {}); }, true},
      {"an edit and an autosave that wrote the perforation", false,
       [](AppState& s) {
         // The save happens while the perforation is on, so the file holds it. Taking it back
         // makes the document differ from the file, and it must end up modified though the save
         // had just cleared the flag.
         s.updatePlacements([](auto&) {});
         s.setLastSaved(QDateTime::currentDateTimeUtc());
         s.setDocumentModified(false);
       },
       true},
      {"an autosave of a modified document", true,
       [](AppState& s) {
         s.setLastSaved(QDateTime::currentDateTimeUtc());
         s.setDocumentModified(false);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gets past the half second of the previous row's answer; within it no alert would open and
    // meanwhile would not run.
    clock.advance(std::chrono::seconds(1));
    state->setDocumentModified(c.modifiedBefore);
    alerts.alertAnswers = {kNevermind};
    alerts.duringAlert = {QStringLiteral("High knife pressure"), [&] {
                            EXPECT_TRUE(perforated())
                                << "the views show the switch while the warning is open";
                            c.meanwhile(*state);
                          }};
    state->setCutLayerPerfCut(true, stickerID, &undo);
    EXPECT_FALSE(perforated());
    EXPECT_EQ(state->documentModified(), c.modifiedAfter);
  }
}

TEST_F(KnifePressureFixture, DoNotShowAgainSuppressesLaterWarningsEvenAfterNevermind) {
  alerts.alertAnswers = {{2, true}};
  state->setCutLayerPerfCut(true, stickerID, nullptr);
  EXPECT_FALSE(perforated());
  EXPECT_EQ(defaults.boolean("suppressKnifePressureWarning"), true);

  clock.advance(std::chrono::seconds(1));
  // Kept to show that the stored setting lets the switch through without renewing the half-second
  // window. The earlier Nevermind is not repeated either: the perforation stays.
  const auto until = state->knifePressureWarningSuppressedUntil;
  state->setCutLayerPerfCut(true, stickerID, nullptr);
  EXPECT_TRUE(perforated());
  EXPECT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(state->knifePressureWarningSuppressedUntil, until) << "the gate's fields stay";
}

TEST_F(KnifePressureFixture, WithoutDialogsNothingChanges) {
  // With no way to ask, the request counts as refused.
  state->setDialogs(nullptr);
  state->setCutLayerPerfCut(true, stickerID, &undo);
  EXPECT_FALSE(perforated());
  EXPECT_FALSE(state->documentModified());
}

TEST_F(KnifePressureFixture, KissCutRemovesOnlyThePeelTabsTheLayerCarried) {
  StickerCutLayer other = makeLayer("Cut 2", squareAt(0.3, 0.3, 0.2));
  other.perfCut = true;
  // Set directly on the layers, so the test starts perforated without passing the warning.
  kiss.perfCut = true;
  setUpSticker({kiss, other});
  const auto withTab = [&](std::optional<Uuid> layerID, bool enabled) {
    Placement p = state->placements().front();
    p.id = Uuid::random();
    p.peelTab = PeelTab{};
    p.peelTab->enabled = enabled;
    p.peelTabLayerID = layerID;
    return p;
  };
  // Four tabs, one reason each: tied to this layer; no layer named, which falls to the larger one,
  // here 0.8 against 0.2; tied to the other layer; tied to this layer but disabled. Just the first
  // two go.
  state->setPlacements({withTab(kiss.id, true), withTab(std::nullopt, true),
                        withTab(other.id, true), withTab(kiss.id, false)});
  state->setDocumentModified(false);

  state->setCutLayerPerfCut(false, stickerID, &undo);
  const auto& placements = state->placements();
  EXPECT_FALSE(placements[0].peelTab);
  EXPECT_FALSE(placements[0].peelTabLayerID);
  EXPECT_FALSE(placements[1].peelTab) << "the automatic choice was the larger layer";
  EXPECT_TRUE(placements[2].peelTab);
  EXPECT_TRUE(placements[3].peelTab) << "a disabled tab stays";
  EXPECT_EQ(undo.undoActionName(), "Set Kiss-Cut");
}

}  // namespace
}  // namespace glimra::testing
