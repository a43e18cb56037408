/*
 * Checks the general settings tab against the defaults store in both directions: what the tab
 * shows for stored or missing values, and what typing, clicking and resetting write back. Custom
 * media types are followed from the add sheet to the stored list and on to the rows of the tab.
 * Changes made straight in the store must reach an open tab as well, which is checked after
 * settle(). One test compares pictures of two tabs to see that a switch of look leaves nothing
 * behind.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/user_defaults.h"
#include "settings_fixture.h"
#include "support/look_switch.h"
#include "ui/kit/appearance.h"
#include "ui/kit/glim_toggle.h"
#include "ui/settings/add_custom_media_type_sheet.h"
#include "ui/settings/general_settings.h"
#include "ui/settings/general_settings_tab.h"
#include "ui/settings/settings_controls.h"

namespace glimra::testing {
namespace {

using GeneralSettingsTabTest = SettingsFixture;

TEST_F(GeneralSettingsTabTest, ShowsTheDefaultsWhenNothingIsStored) {
  GeneralSettingsTab tab(defaults);
  EXPECT_FALSE(tab.toolbarLabelsToggle()->isOn());
  EXPECT_TRUE(tab.rulersToggle()->isOn());
  EXPECT_EQ(tab.mediaPicker()->currentText(), "Sticker 4 x 7 in  (Print + Cut)");
  // A row's text joins name, size and tag with bars. With nothing stored the list is not empty: it
  // holds one built-in entry.
  EXPECT_EQ(tab.customMediaRowTexts(),
            QStringList{QStringLiteral("Vinyl 4 x 7|4.00 \u00D7 7.00 in|Cut")});
  EXPECT_EQ(tab.stickerGapField()->edit()->text(), "2.00");
  // The size is kept in millimetres and shown in inches: 45 / 25.4 = 1.7717, shown as 1.77.
  EXPECT_EQ(tab.maxSizeField()->edit()->text(), "1.77");
  screenshot(tab, QStringLiteral("settings-general"));
}

TEST_F(GeneralSettingsTabTest, TheMediaBoxShowsItsLongestEntryWhole) {
  GeneralSettingsTab tab(defaults);
  tab.resize(720, 900);
  // The tab has to be shown and settled first, so that the layout has given the box its real
  // width.
  tab.show();
  settle();
  QComboBox* media = tab.mediaPicker();
  EXPECT_GE(media->width(), 210);
  QStyleOptionComboBox option;
  option.initFrom(media);
  // Asks the style for the part of the box left for text, without the arrow and frame. Comparing
  // with the full width would let a cut-off entry pass.
  const QRect text = media->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, media);
  for (int i = 0; i < media->count(); ++i) {
    EXPECT_LE(media->fontMetrics().horizontalAdvance(media->itemText(i)), text.width())
        << media->itemText(i).toStdString();
  }
}

TEST_F(GeneralSettingsTabTest, MediaSelectionReadsUnknownTextsAsPrintAndCut) {
  EXPECT_EQ(defaultMediaTypeSelection("printOnly"), MediaType::printOnly);
  EXPECT_EQ(defaultMediaTypeSelection("custom"), MediaType::custom);
  EXPECT_EQ(defaultMediaTypeSelection("printAndCut"), MediaType::printAndCut);
  // The match is case-sensitive, so "PrintOnly" counts as unknown and falls back to print and cut.
  EXPECT_EQ(defaultMediaTypeSelection("PrintOnly"), MediaType::printAndCut);

  defaults.setText(kDefaultMediaTypeKey, "custom");
  GeneralSettingsTab tab(defaults);
  EXPECT_EQ(tab.mediaPicker()->currentIndex(), -1);  // matches neither entry
  // Opening the tab must not overwrite a stored value that its picker cannot show.
  EXPECT_EQ(defaults.text(kDefaultMediaTypeKey), "custom");
}

TEST_F(GeneralSettingsTabTest, MaxSizeIsTypedInInchesAndStoredInMillimetres) {
  GeneralSettingsTab tab(defaults);
  // 2 in x 25.4 = 50.8 mm, and a negative size is stored as 0.
  const std::vector<std::pair<QString, double>> cases{
      {QStringLiteral("2"), 50.8}, {QStringLiteral("0"), 0}, {QStringLiteral("-1"), 0}};
  for (const auto& [typed, mm] : cases) {
    tab.maxSizeField()->edit()->setText(typed);
    tab.maxSizeField()->commit();
    EXPECT_DOUBLE_EQ(*defaults.number(kDefaultPackMaxStickerSizeKey), mm) << typed.toStdString();
  }
  // The last text typed was -1, so the field itself shows the corrected value after the commit.
  EXPECT_EQ(tab.maxSizeField()->edit()->text(), "0.00");
}

TEST_F(GeneralSettingsTabTest, CustomMediaRoundTripThroughTheStoredList) {
  GeneralSettingsTab tab(defaults);
  tab.addMediaButton()->click();
  AddCustomMediaTypeSheet* sheet = tab.addSheet();
  ASSERT_NE(sheet, nullptr);
  screenshot(*sheet, QStringLiteral("settings-add-media"));

  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  // A name made of spaces alone does not enable saving. The next name is stored without its outer
  // spaces, as "Matte 6".
  sheet->nameField()->setText(QStringLiteral("   "));
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  sheet->nameField()->setText(QStringLiteral("  Matte 6  "));
  // The warning shows while the 4 x 6 size is combined with cutting, and goes away once cutting is
  // switched off.
  sheet->sizePicker()->setCurrentIndex(0);  // 4 x 6 in
  EXPECT_TRUE(sheet->showsCutWarning());
  sheet->supportsCutToggle()->switchButton()->click();
  EXPECT_FALSE(sheet->showsCutWarning());
  sheet->saveButton()->click();
  settle();

  const std::vector<CustomMediaType> stored = CustomMediaType::stored(defaults);
  // The built-in entry is written out together with the new one, which is appended, so the new
  // type is at index 1.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].name, "Matte 6");
  EXPECT_EQ(stored[1].widthInches, 4);
  EXPECT_EQ(stored[1].heightInches, 6);
  EXPECT_FALSE(stored[1].supportsCut);
  // The sheet was given no pressures, so the new type gets 42 and 53 by default.
  EXPECT_EQ(stored[1].defaultKissPressure, 42);
  EXPECT_EQ(stored[1].defaultPerfPressure, 53);
  EXPECT_EQ(tab.customMediaRowTexts().value(1),
            QStringLiteral("Matte 6|4.00 \u00D7 6.00 in|Print only"));

  // Deleting removes every entry with the ID and keeps the others in order.
  std::vector<CustomMediaType> withDuplicate = stored;
  // The list becomes Vinyl, Matte 6, Vinyl, with the same ID at both ends. One delete has to
  // remove both and leave Matte 6.
  withDuplicate.push_back(stored[0]);
  defaults.setText(kCustomMediaTypesKey, CustomMediaType::encodeList(withDuplicate));
  deleteCustomMediaType(defaults, stored[0].id);
  settle();
  ASSERT_EQ(CustomMediaType::stored(defaults).size(), 1u);
  EXPECT_EQ(tab.customMediaRowTexts(),
            QStringList{QStringLiteral("Matte 6|4.00 \u00D7 6.00 in|Print only")});

  deleteCustomMediaType(defaults, stored[1].id);
  settle();
  // An empty stored list differs from a missing one: after the last delete the built-in entry does
  // not come back.
  EXPECT_EQ(defaults.text(kCustomMediaTypesKey), "[]");
  EXPECT_TRUE(tab.customMediaRowTexts().isEmpty());
}

// A tab made in the light look and turned dark draws as one made dark: a custom media type's
// tag kept the light look's outline (dark grey for "Print only") and text.
TEST_F(GeneralSettingsTabTest, CustomMediaTagsFollowASwitchOfTheLook) {
  const ScopedApplicationLook look(Appearance::light);
  // One type with cutting and one without, so that both kinds of tag appear in the pictures.
  CustomMediaType cut{.name = "Gloss", .widthInches = 4, .heightInches = 7, .supportsCut = true};
  CustomMediaType printOnly{.name = "Matte", .widthInches = 4, .heightInches = 6};
  addCustomMediaType(defaults, cut);
  addCustomMediaType(defaults, printOnly);
  // Both tabs are drawn at the same size, so a difference between the pictures comes from the look
  // and not from the layout.
  const auto drawn = [](GeneralSettingsTab& tab) {
    tab.resize(760, 900);
    tab.show();
    settle();
    return tab.grab().toImage();
  };
  GeneralSettingsTab switched(defaults);
  // The picture is thrown away. Drawing once in the light look makes sure the tab has really taken
  // on light colours before the switch.
  drawn(switched);
  ScopedApplicationLook::switchTo(Appearance::dark);
  GeneralSettingsTab madeDark(defaults);
  EXPECT_EQ(pictureDifference(drawn(switched), drawn(madeDark)), "");
}

TEST_F(GeneralSettingsTabTest, ResetWritesTheTabsDefaultsButKeepsCustomMedia) {
  CustomMediaType mine;
  mine.name = "Mine";
  mine.widthInches = 4;
  mine.heightInches = 7;
  addCustomMediaType(defaults, mine);
  // The encoded text is kept and compared whole, so a reset that merely rewrote the list
  // differently would also fail.
  const auto customBefore = defaults.text(kCustomMediaTypesKey);
  // These values differ from the defaults, so the checks below can only pass if the reset writes
  // them.
  defaults.setBool(kToolbarShowsLabelsKey, true);
  defaults.setBool(kShowRulersKey, false);
  defaults.setNumber(kDefaultStickerGapKey, 9);
  defaults.setText(kDefaultMediaTypeKey, "printOnly");

  GeneralSettingsTab tab(defaults);
  tab.resetButton()->click();
  settle();

  EXPECT_EQ(defaults.text(kCustomMediaTypesKey), customBefore);
  EXPECT_EQ(defaults.boolean(kToolbarShowsLabelsKey), false);
  EXPECT_EQ(defaults.boolean(kShowRulersKey), true);
  EXPECT_EQ(defaults.number(kDefaultStickerGapKey), 2);
  EXPECT_EQ(defaults.number(kDefaultPackMaxStickerSizeKey), 45);
  EXPECT_EQ(defaults.text(kDefaultMediaTypeKey), "printAndCut");
  // The open tab has to show the reset values too, not just the store.
  EXPECT_FALSE(tab.toolbarLabelsToggle()->isOn());
  EXPECT_EQ(tab.stickerGapField()->edit()->text(), "2.00");
}

}  // namespace
}  // namespace glimra::testing
