/*
 * Checks the warning that guards changes to the default knife pressure, first on the guard alone
 * and then through the cut settings tab. A change is bracketed by editingChanged(true) and
 * editingChanged(false), with the new value written to the store in between; the guard compares
 * the two ends and may put the old value back. Alert answers must be queued before the release,
 * and the fixture's clock is moved by hand to test the quiet time after a refusal.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/user_defaults.h"
#include "settings_fixture.h"
#include "ui/kit/glim_slider.h"
#include "ui/settings/cut_settings.h"
#include "ui/settings/cut_settings_tab.h"
#include "ui/settings/default_knife_pressure_guard.h"
#include "ui/settings/settings_controls.h"

namespace glimra::testing {
namespace {

// The first value of a queued alert answer: 0 keeps the new pressure and 2 takes it back. The
// second value, when true, stops later warnings.
constexpr int kOK = 0;
constexpr int kNevermind = 2;

struct DefaultKnifePressureGuardTest : SettingsFixture {
  DefaultKnifePressureGuard guard{state, std::string(kDefaultKissCutPressureKey), 42};

  // One slider drag from the stored pressure to `to`, released.
  void drag(double to) {
    guard.editingChanged(true);
    defaults.setNumber(kDefaultKissCutPressureKey, to);
    guard.editingChanged(false);
  }
  // Dereferences the stored number, so a test must have written the key before calling this.
  double pressure() const { return *defaults.number(kDefaultKissCutPressureKey); }
};

TEST_F(DefaultKnifePressureGuardTest, NevermindPutsTheStartOfTheDragBack) {
  defaults.setNumber(kDefaultKissCutPressureKey, 42);
  dialogs.alertAnswers.push_back({kNevermind, false});
  drag(60);
  EXPECT_EQ(pressure(), 42);
  ASSERT_EQ(dialogs.alerts.size(), 1u);

  // Within half a second of that answer the next change is taken back without asking.
  clock.advance(std::chrono::milliseconds(400));
  // No answer is queued for this drag: at 400 ms the guard restores 42 by itself and the alert
  // count stays at one.
  drag(70);
  EXPECT_EQ(pressure(), 42);
  EXPECT_EQ(dialogs.alerts.size(), 1u);

  // After it, the warning asks again; lowering the pressure counts as well.
  clock.advance(std::chrono::milliseconds(200));
  dialogs.alertAnswers.push_back({kOK, false});
  drag(30);
  EXPECT_EQ(pressure(), 30);
  EXPECT_EQ(dialogs.alerts.size(), 2u);
}

TEST_F(DefaultKnifePressureGuardTest, ADragThatEndsWhereItBeganAsksNothing) {
  defaults.setNumber(kDefaultKissCutPressureKey, 42);
  guard.editingChanged(true);
  // Passing through 80 does not matter; only the value at the start and the one at the release are
  // compared.
  defaults.setNumber(kDefaultKissCutPressureKey, 80);
  defaults.setNumber(kDefaultKissCutPressureKey, 42);
  guard.editingChanged(false);
  // A release without a drag start asks nothing either.
  guard.editingChanged(false);
  EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(DefaultKnifePressureGuardTest, DoNotShowAgainKeepsLaterChangesSilently) {
  defaults.setNumber(kDefaultKissCutPressureKey, 42);
  dialogs.alertAnswers.push_back({kOK, true});
  drag(60);
  // Five seconds puts the second drag far outside the half-second window, so the missing alert is
  // due to the answer's flag. The kept 90 also tells this case from a silent undo.
  clock.advance(std::chrono::seconds(5));
  drag(90);
  EXPECT_EQ(pressure(), 90);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
}

using CutSettingsTabTest = SettingsFixture;

TEST_F(CutSettingsTabTest, SliderDragsPassTheWarningAndResetAsksNothing) {
  CutSettingsTab tab(state);
  screenshot(tab, QStringLiteral("settings-cut"));
  GlimSlider* kiss = tab.kissPressureSlider();
  dialogs.alertAnswers.push_back({kNevermind, false});
  emit kiss->editingChanged(true);
  // The label follows the drag before release and cuts the fraction off: 60.7 reads as 60, where
  // rounding would give 61.
  emit kiss->valueEdited(60.7);
  EXPECT_EQ(tab.kissPressureRow()->subLabel()->text(), "KP 60 - range 1-100");
  emit kiss->editingChanged(false);
  settle();
  EXPECT_EQ(defaults.number(kDefaultKissCutPressureKey), 42);
  EXPECT_EQ(kiss->value(), 42);
  EXPECT_EQ(tab.kissPressureRow()->subLabel()->text(), "KP 42 - range 1-100");

  // Writing to the store directly bypasses the guard, so the single alert counted at the end is
  // the one from the kiss cut drag.
  defaults.setNumber(kDefaultPerfCutPressureKey, 90);
  defaults.setNumber(kDefaultPerfCutDashSpacingKey, 3);
  tab.resetButton()->click();
  settle();
  EXPECT_EQ(defaults.number(kDefaultPerfCutPressureKey), 53);
  EXPECT_EQ(defaults.number(kDefaultPerfCutDashSpacingKey), 0.05);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(CutSettingsTabTest, TheMarginIsKeptWithinTenMillimetresAndDashesAreNot) {
  CutSettingsTab tab(state);
  // The margin is limited to -10 to 10, so -12 becomes -10 and 11 becomes 10. The dash fields take
  // -3 and 0 as typed.
  const std::vector<std::tuple<NumField*, QString, double>> cases{
      {tab.cutMarginField(), QStringLiteral("-12"), -10},
      {tab.cutMarginField(), QStringLiteral("11"), 10},
      {tab.dashLengthField(), QStringLiteral("-3"), -3},
      {tab.dashSpacingField(), QStringLiteral("0"), 0},
  };
  for (const auto& [field, typed, stored] : cases) {
    field->edit()->setText(typed);
    field->commit();
    EXPECT_EQ(field->value(), stored) << typed.toStdString();
  }
  // The store holds the result of the last margin case, 11 limited to 10.
  EXPECT_EQ(defaults.number(kDefaultCutMarginKey), 10);
  EXPECT_EQ(defaults.number(kDefaultPerfCutDashLengthKey), -3);
}

}  // namespace
}  // namespace glimra::testing
