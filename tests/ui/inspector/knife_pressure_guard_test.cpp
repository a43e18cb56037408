/*
 * Drives a KnifePressureGuard through start, edit and end of a slider drag and checks the sheet's
 * pressures, the document's modified flag and the number of warnings raised. Answers are queued in
 * dialogs before a drag ends, and a hook can run code while the warning is open. The fixture's
 * clock moves only when a test advances it, which decides whether an earlier answer still stands.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "inspector_fixture.h"
#include "ui/inspector/knife_pressure_guard.h"

namespace glimra::testing {
namespace {

using Slider = KnifePressureGuard::Slider;
using namespace std::chrono_literals;

constexpr AlertAnswer kOK{0, false};
constexpr AlertAnswer kNevermind{2, false};
const QString kWarning = QStringLiteral("High knife pressure can damage your printer");

struct KnifePressureGuardTest : InspectorFixture {
  KnifePressureGuard guard{state};

  KnifePressureGuardTest() {
    // The two pressures differ, so mixing up the sliders shows in a failed check.
    editSheet([](SheetSettings& s) {
      s.knifePressure = 40;
      s.perfCut.knifePressure = 50;
    });
    // Must follow the edit above: the tests that expect a refused drag to leave the document clean
    // need it clean at the start.
    state.setDocumentModified(false);
  }

  double pressure(Slider slider) const {
    const SheetSettings& s = state.sheetSettings();
    return slider == Slider::kiss ? s.knifePressure : s.perfCut.knifePressure;
  }

  // A drag of one slider from where it is to `to`, as the slider reports it.
  void drag(Slider slider, double to) {
    // The start call has to come before the edit, while the sheet still holds the pressure that a
    // refusal puts back.
    guard.editingChanged(slider, true);
    editSheet([&](SheetSettings& s) {
      (slider == Slider::kiss ? s.knifePressure : s.perfCut.knifePressure) = to;
    });
    guard.editingChanged(slider, false);
  }
};

TEST_F(KnifePressureGuardTest, NevermindPutsTheDragBackAndTheCleanFlagWithIt) {
  for (const Slider slider : {Slider::kiss, Slider::perf}) {
    const double before = pressure(slider);
    dialogs.alertAnswers.push_back(kNevermind);
    drag(slider, before - 10);  // lowering asks as raising does
    EXPECT_EQ(pressure(slider), before);
    EXPECT_FALSE(state.documentModified());
    EXPECT_TRUE(state.lastKnifePressureWarningReverted);
    // Lets the first slider's answer lapse. Without this the second drag would reuse it and only
    // one alert would be counted.
    clock.advance(1s);
  }
  EXPECT_EQ(dialogs.alerts.size(), 2u);
}

TEST_F(KnifePressureGuardTest, NevermindStandsWhenThePanelWentAwayWhileTheWarningWasOpen) {
  auto owned = std::make_unique<KnifePressureGuard>(state);
  dialogs.alertAnswers.push_back(kNevermind);
  // The hook destroys the guard while its own editingChanged call is still running, so putting 80
  // back to 50 cannot depend on the guard's members after the alert returns.
  dialogs.duringAlert = {kWarning, [&owned] { owned.reset(); }};
  owned->editingChanged(Slider::perf, true);
  editSheet([](SheetSettings& s) { s.perfCut.knifePressure = 80; });
  owned->editingChanged(Slider::perf, false);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(pressure(Slider::perf), 50);
  EXPECT_FALSE(state.documentModified());
}

TEST_F(KnifePressureGuardTest, OKKeepsAndADragBackToItsStartAsksNothing) {
  dialogs.alertAnswers.push_back(kOK);
  drag(Slider::kiss, 70);
  EXPECT_EQ(pressure(Slider::kiss), 70);
  EXPECT_TRUE(state.documentModified());
  EXPECT_FALSE(state.lastKnifePressureWarningReverted);
  // With the OK lapsed, the silence of the next drag comes from its start and end both being 70.
  clock.advance(1s);
  drag(Slider::kiss, 70);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(KnifePressureGuardTest, TheAnswerStandsForHalfASecondForEitherSlider) {
  struct Case {
    AlertAnswer answer;
    Clock::Duration gap;
    bool secondKept;
    std::size_t alerts;
  };
  // The half second excludes its end. At 400ms a refusal of kiss 45 also puts perf 55 back to 50
  // unasked, while an OK keeps both; at exactly 500ms the perf drag from 55 to 60 asks again.
  const std::vector<Case> cases{
      {kNevermind, 400ms, false, 1},
      {kOK, 400ms, true, 1},
      {kNevermind, 500ms, true, 2},  // asked again, and answered OK
  };
  for (const Case& c : cases) {
    dialogs.alerts.clear();
    // Assigning drops the second answer when the round before never asked for it.
    dialogs.alertAnswers = {c.answer, kOK};
    drag(Slider::kiss, pressure(Slider::kiss) + 5);
    clock.advance(c.gap);
    const double perfBefore = pressure(Slider::perf);
    drag(Slider::perf, perfBefore + 5);
    EXPECT_EQ(pressure(Slider::perf), c.secondKept ? perfBefore + 5 : perfBefore);
    EXPECT_EQ(dialogs.alerts.size(), c.alerts);
    clock.advance(1s);
  }
}

TEST_F(KnifePressureGuardTest, SuppressedWarningNeverAsks) {
  defaults.setBool("suppressKnifePressureWarning", true);
  drag(Slider::kiss, 90);
  drag(Slider::perf, 5);
  EXPECT_EQ(pressure(Slider::kiss), 90);
  EXPECT_EQ(pressure(Slider::perf), 5);
  EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(KnifePressureGuardTest, ASaveWhileTheWarningIsOpenLeavesTheDocumentModified) {
  // The save that autosave runs three seconds after a change may have written the refused
  // pressure; the document stays modified so the next save writes the old one back.
  dialogs.alertAnswers.push_back(kNevermind);
  // The hook plays a save that lands while the warning is open. Restoring the clean flag from
  // before the drag would then hide that the saved file may hold 80.
  dialogs.duringAlert = {kWarning, [&] {
                           state.setLastSaved(QDateTime::currentDateTime());
                           state.setDocumentModified(false);
                         }};
  drag(Slider::kiss, 80);
  EXPECT_EQ(pressure(Slider::kiss), 40);
  EXPECT_TRUE(state.documentModified());
}

TEST_F(KnifePressureGuardTest, ASaveDuringTheDragLeavesTheDocumentModified) {
  dialogs.alertAnswers.push_back(kNevermind);
  guard.editingChanged(Slider::kiss, true);
  editSheet([](SheetSettings& s) { s.knifePressure = 80; });
  // Here the save falls between the edit and the end of the drag, so it is over before the warning
  // appears.
  state.setLastSaved(QDateTime::currentDateTime());
  state.setDocumentModified(false);
  guard.editingChanged(Slider::kiss, false);
  EXPECT_EQ(pressure(Slider::kiss), 40);
  EXPECT_TRUE(state.documentModified());
}

TEST_F(KnifePressureGuardTest, AnEndWithoutABeginningAsksNothing) {
  // No start was reported, so there is no earlier pressure to compare with or return to, and 99
  // stays.
  editSheet([](SheetSettings& s) { s.knifePressure = 99; });
  guard.editingChanged(Slider::kiss, false);
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_EQ(pressure(Slider::kiss), 99);
}

}  // namespace
}  // namespace glimra::testing
