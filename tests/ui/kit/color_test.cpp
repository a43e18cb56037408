/*
 * Pins down the theme's colours from hex text to finished palette. Text goes through
 * Color::fromHex into a light and a dark member, resolved() picks one of them for an Appearance,
 * and hexString turns a single QColor back into text. The palette tests go the other way round as
 * well: paletteFor builds a QPalette from a look, and appearanceOf has to find that look again
 * from the palette alone. Expected values are written out as numbers, so changing a theme colour
 * means changing it here too.
 */
#include "ui/kit/color.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <algorithm>
#include <cmath>

#include "support/colour_contrast.h"

namespace glimra {
namespace {

// The alpha is 255, and QColor's == compares alpha too, so a match with this also demands full
// opacity.
QColor rgb(int red, int green, int blue) {
  return QColor(red, green, blue);
}

TEST(Color, ReadsHexText) {
  // The six characters count as one signed number, not as three pairs: "+FF00A" is 0x0FF00A, hence
  // 15, 240, 10, and "-00000" is 0. "-00001" is -1 and refused, though in pairs it would have read
  // as 0, 0, 1.
  const std::pair<QString, std::optional<QColor>> cases[] = {
      {"#1E1E20", rgb(30, 30, 32)}, {"1E1E20", rgb(30, 30, 32)},
      {"#1e1e20", rgb(30, 30, 32)}, {"#+FF00A", rgb(15, 240, 10)},
      {"#-00000", rgb(0, 0, 0)},    {"#-00001", std::nullopt},
      {"#ABC", std::nullopt},       {"#ABCDEF80", std::nullopt},
      {"##ABCDEF", std::nullopt},   {" #ABCDEF", std::nullopt},
      {"#ABCDEF ", std::nullopt},   {"#GGGGGG", std::nullopt},
      {"#", std::nullopt},          {"", std::nullopt},
      {"+-0000", std::nullopt},     {QString::fromUtf8("#ABCDÉ0"), std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const auto color = Color::fromHex(text);
    // An ASSERT leaves the test on a mismatch, so color is not dereferenced below when it holds
    // nothing.
    ASSERT_EQ(color.has_value(), expected.has_value()) << text.toStdString();
    if (expected) {
      EXPECT_EQ(color->light, *expected) << text.toStdString();
      EXPECT_EQ(color->dark, *expected) << text.toStdString();
    }
  }
}

TEST(Color, WritesHexText) {
  EXPECT_EQ(hexString(Color::fromHex(u"#F600C3")->light), "#F600C3");
  // Half of 255 is 127.5 and is expected as 80 hex, 128: the fraction is rounded up, not cut off.
  EXPECT_EQ(hexString(QColor::fromRgbF(0.5f, 0.0f, 1.0f)), "#8000FF");
  // Extended components outside 0 to 1 are clamped.
  EXPECT_EQ(hexString(QColor::fromRgbF(1.5f, -0.2f, 0.25f)), "#FF0040");
  // An invalid QColor has red, green and blue of 0, so white has to be a case of its own; written
  // from its channels it would come out black.
  EXPECT_EQ(hexString(QColor()), "#FFFFFF");
  // Opacity is not written; other colour models are converted.
  EXPECT_EQ(hexString(QColor(255, 0, 0, 10)), "#FF0000");
  EXPECT_EQ(hexString(QColor::fromHsv(120, 255, 255)), "#00FF00");
}

TEST(Color, ChoosesTheMemberOfTheAppearance) {
  EXPECT_EQ(Color::themeInk().resolved(Appearance::light), rgb(14, 10, 20));
  EXPECT_EQ(Color::themeInk().resolved(Appearance::dark), rgb(255, 255, 255));
  EXPECT_EQ(Color::themeCanvas().resolved(Appearance::dark), rgb(30, 30, 32));
  EXPECT_EQ(Color::cmyCyan().resolved(Appearance::light), rgb(0, 128, 255));
  EXPECT_EQ(Color::cmyCyan().resolved(Appearance::dark), rgb(0, 229, 255));
  EXPECT_EQ(Color::cmyYellow().resolved(Appearance::dark), rgb(247, 255, 0));

  // The washes agree in the dark and differ only in opacity in the light.
  EXPECT_EQ(Color::themeInkWashSubtle().dark, Color::themeInkWashStrong().dark);
  // The tolerance covers an alpha rounded to 8 bits: 0.1 becomes 26 / 255 = 0.10196, which is off
  // by just under 0.002.
  EXPECT_NEAR(Color::themeInkWashSubtle().dark.alphaF(), 0.1, 0.002);
  // rgb() leaves the alpha out, so this compares the hue alone; the two lines below check the
  // opacities.
  EXPECT_EQ(Color::themeInkWashSubtle().light.rgb(), Color::themeInkWashStrong().light.rgb());
  EXPECT_NEAR(Color::themeInkWashSubtle().light.alphaF(), 0.08, 0.002);
  EXPECT_NEAR(Color::themeInkWashStrong().light.alphaF(), 0.12, 0.002);
}

TEST(Color, ReadsTheAppearanceFromThePalette) {
  // A QPalette has no field for the look, so it must be told from the colours. A change to
  // paletteFor can therefore break appearanceOf.
  EXPECT_EQ(appearanceOf(paletteFor(Appearance::dark)), Appearance::dark);
  EXPECT_EQ(appearanceOf(paletteFor(Appearance::light)), Appearance::light);
  // A palette with no contrast at all reads as light.
  EXPECT_EQ(appearanceOf(QPalette(Qt::gray, Qt::gray)), Appearance::light);
}

// Every role of every group is ours, so nothing falls back to colours Qt derives from the
// button colour; disabled text is fainter than enabled text and still legible.
TEST(Color, BothPalettesAreWholeAndDisabledTextFades) {
  struct Pair {
    QPalette::ColorRole text;
    QPalette::ColorRole background;
  };
  // WindowText appears twice because it has to be readable on Base as well as on Window.
  const Pair pairs[] = {{QPalette::WindowText, QPalette::Window},
                        {QPalette::Text, QPalette::Base},
                        {QPalette::ButtonText, QPalette::Button},
                        {QPalette::WindowText, QPalette::Base}};
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(look == Appearance::light ? "light" : "dark");
    const QPalette palette = paletteFor(look);
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      for (int role = 0; role < QPalette::NColorRoles; ++role) {
        // NoRole lies among the role numbers but holds no colour, so it is stepped over rather
        // than used as the end of the loop.
        if (role == QPalette::NoRole) continue;
        EXPECT_TRUE(palette.isBrushSet(group, QPalette::ColorRole(role)))
            << "group " << group << " role " << role;
      }
    }
    for (const Pair pair : pairs) {
      SCOPED_TRACE(pair.text);
      const auto ratio = [&](QPalette::ColorGroup group) {
        return testing::contrast(palette.color(group, pair.text),
                                 palette.color(group, pair.background));
      };
      EXPECT_GT(ratio(QPalette::Active), 7);
      EXPECT_EQ(ratio(QPalette::Inactive), ratio(QPalette::Active));
      // With an active ratio of 16, for example, the disabled one must lie between 1.8 and 8.
      EXPECT_LT(ratio(QPalette::Disabled), ratio(QPalette::Active) / 2) << "seen as off";
      EXPECT_GT(ratio(QPalette::Disabled), 1.8) << "and still legible";
    }
  }
}

TEST(Color, AliasesShareTheirSource) {
  // Read first, the alias still has its source's value.
  EXPECT_EQ(Color::kissCutStroke(), Color::cmyMagenta());
  EXPECT_EQ(Color::perfCutStroke(), Color::signalGreen());
  EXPECT_EQ(Color::libraryAccent(), Color::cmyViolet());
  // Stored colours are built once.
  EXPECT_EQ(&Color::cmyMagenta(), &Color::cmyMagenta());
}

TEST(Color, RampClosesIntoACycle) {
  const auto& stops = cmyPalette();
  // Equal ends let a ramp that wraps from the last stop to the first go on without a jump in
  // colour.
  EXPECT_EQ(stops.front(), stops.back());
  EXPECT_EQ(stops[8], (RampStop{1.0, 0.941, 0.220}));
}

}  // namespace
}  // namespace glimra
