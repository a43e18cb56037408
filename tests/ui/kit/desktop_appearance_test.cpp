#include "ui/kit/desktop_appearance.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/kit/appearance.h"
#include "ui/kit/tinted_label.h"

namespace glimra {
namespace {

// A desktop whose preference the test sets; none until it says something, as without a portal.
class FakeColorSchemeSource : public ColorSchemeSource {
 public:
  std::optional<ColorSchemePreference> preference() const override { return preference_; }
  void say(std::optional<ColorSchemePreference> preference) {
    preference_ = preference;
    emit preferenceChanged();
  }

 private:
  std::optional<ColorSchemePreference> preference_;
};

TEST(DesktopColorScheme, PortalValuesMapToPreferences) {
  struct Case {
    quint32 value;
    ColorSchemePreference preference;
  };
  for (const Case c :
       {Case{0, ColorSchemePreference::noPreference}, Case{1, ColorSchemePreference::preferDark},
        Case{2, ColorSchemePreference::preferLight}, Case{3, ColorSchemePreference::noPreference},
        Case{0xFFFFFFFF, ColorSchemePreference::noPreference}}) {
    EXPECT_EQ(colorSchemePreferenceFrom(c.value), c.preference) << c.value;
  }
}

// The palette the theme colours read follows the desktop; where it says nothing (no portal,
// no preference) the platform's palette stays or comes back.
TEST(DesktopAppearance, ThePaletteFollowsTheDesktopAndFallsBackToThePlatform) {
  const QPalette kept = QApplication::palette();
  // A light platform palette of its own, told apart from ours.
  QApplication::setPalette(QPalette(QColor(250, 240, 230)));
  const QPalette platform = QApplication::palette();
  {
    FakeColorSchemeSource desktop;
    DesktopAppearance appearance(desktop);
    EXPECT_EQ(QApplication::palette(), platform) << "no portal: the platform's palette";

    struct Step {
      std::optional<ColorSchemePreference> said;
      Appearance look;
      bool platformPalette;
    };
    for (const Step step : {Step{ColorSchemePreference::preferDark, Appearance::dark, false},
                            Step{ColorSchemePreference::noPreference, Appearance::light, true},
                            Step{ColorSchemePreference::preferDark, Appearance::dark, false},
                            Step{ColorSchemePreference::preferLight, Appearance::light, false},
                            Step{std::nullopt, Appearance::light, true}}) {
      desktop.say(step.said);
      EXPECT_EQ(appearanceOf(QApplication::palette()), step.look);
      EXPECT_EQ(QApplication::palette() == platform, step.platformPalette);
    }
  }
  {
    // A desktop that prefers dark from the start is dark at once.
    FakeColorSchemeSource desktop;
    desktop.say(ColorSchemePreference::preferDark);
    DesktopAppearance appearance(desktop);
    EXPECT_EQ(appearanceOf(QApplication::palette()), Appearance::dark);
  }
  QApplication::setPalette(kept);
}

// Labels made before the desktop's look arrives, or before they are placed, take their
// theme colour again from where they sit whenever the look changes.
TEST(DesktopAppearance, TintedLabelsTakeTheLookTheySitIn) {
  const QPalette kept = QApplication::palette();
  QApplication::setPalette(paletteFor(Appearance::light));
  const Color ink = Color::themeTextSecondary();
  {
    FakeColorSchemeSource desktop;
    DesktopAppearance appearance(desktop);
    QWidget window;
    TintedLabel placed(QStringLiteral("Placed"), ink, &window);
    TintedLabel loose(QStringLiteral("Loose"), ink);
    EXPECT_EQ(placed.palette().color(QPalette::WindowText), ink.light);

    desktop.say(ColorSchemePreference::preferDark);
    QCoreApplication::processEvents();
    EXPECT_EQ(placed.palette().color(QPalette::WindowText), ink.dark);
    loose.setParent(&window);
    EXPECT_EQ(loose.palette().color(QPalette::WindowText), ink.dark);

    desktop.say(ColorSchemePreference::preferLight);
    QCoreApplication::processEvents();
    for (const TintedLabel* label : {&placed, &loose}) {
      EXPECT_EQ(label->palette().color(QPalette::WindowText), ink.light);
    }
    loose.setParent(nullptr);
  }
  QApplication::setPalette(kept);
}

}  // namespace
}  // namespace glimra
