/*
 * Checks how picking a media type in the inspector changes the sheet settings, and how the picker
 * describes the current choice. A tag string links the two directions: the settings map to a tag,
 * the picker's entries carry tags, and applying a tag writes the media fields back into the shared
 * state. The tests apply tags and read the settings afterwards. A tag that resolves to nothing, or
 * to what is already chosen, has to leave the document untouched.
 */
#include <gtest/gtest.h>

#include "inspector_fixture.h"
#include "ui/inspector/media_selection.h"

namespace glimra::testing {
namespace {

// The two custom types differ in size, cut support and both pressures, so a value left over from
// the wrong type shows up in a comparison.
struct MediaSelectionTest : InspectorFixture {
  CustomMediaType roll{Uuid::random(), "Roll", 3, 5, true, 30, 60};
  CustomMediaType card{Uuid::random(), "Card", 5.5, 8.5, false, 20, 25};
  // Copies the two members above and so must be declared after them: members are initialized in
  // declaration order.
  std::vector<CustomMediaType> list{roll, card};

  MediaSelectionTest() {
    defaults.setText("customMediaTypes", CustomMediaType::encodeList(list));
    // The dash length of 7 and the 3 copies do not belong to the media; they are set here so that
    // a test can see them survive a switch.
    editSheet([](SheetSettings& s) {
      s.mediaType = MediaType::printAndCut;
      s.knifePressure = 50;
      s.perfCut.knifePressure = 60;
      s.perfCut.dashLengthMM = 7;
      s.sheetCopies = 3;
    });
    state.setDocumentModified(false);
  }

  static QString customTag(const CustomMediaType& media) {
    return QStringLiteral("custom:") + QString::fromStdString(media.id.text());
  }
};

TEST_F(MediaSelectionTest, SwitchesBetweenFixedAndCustomMediaKeepingWhatIsNotMedia) {
  struct Step {
    QString tag;
    MediaType media;
    std::optional<Uuid> customID;
    double width;
    double height;
    bool supportsCut;
    double kiss;
    double perf;
  };
  defaults.setNumber("defaultKissCutPressure", 44);
  // Unset: 53.
  const std::vector<Step> steps{
      {customTag(roll), MediaType::custom, roll.id, 3, 5, true, 30, 60},
      {customTag(card), MediaType::custom, card.id, 5.5, 8.5, false, 20, 25},
      {"builtin:printOnly", MediaType::printOnly, std::nullopt, 5.5, 8.5, false, 44, 53},
      {"builtin:printAndCut", MediaType::printAndCut, std::nullopt, 5.5, 8.5, false, 44, 53},
  };
  // The steps share one state and their order matters: the fixed media expect 5.5 x 8.5 and no
  // custom cut support because the card's values stay behind from the step before.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tag.toStdString());
    applyMediaSelection(state, step.tag, list);
    const SheetSettings& s = state.sheetSettings();
    EXPECT_EQ(s.mediaType, step.media);
    EXPECT_EQ(s.customMediaTypeID, step.customID);
    EXPECT_EQ(s.customWidthInches, step.width);
    EXPECT_EQ(s.customHeightInches, step.height);
    EXPECT_EQ(s.customSupportsCut, step.supportsCut);
    // The leftover customSupportsCut must not count once a fixed media is chosen: printAndCut can
    // cut although the card left the flag false.
    EXPECT_EQ(s.supportsCut(), step.media == MediaType::printAndCut ||
                                   (step.media == MediaType::custom && step.supportsCut));
    EXPECT_EQ(s.knifePressure, step.kiss);
    EXPECT_EQ(s.perfCut.knifePressure, step.perf);
    EXPECT_EQ(s.perfCut.dashLengthMM, 7);
    EXPECT_EQ(s.sheetCopies, 3);
    EXPECT_EQ(mediaSelectionTag(s), step.tag);
  }
}

TEST_F(MediaSelectionTest, ChoosingWhatIsAlreadyChosenOrNothingChangesNothing) {
  applyMediaSelection(state, customTag(roll), list);
  state.setDocumentModified(false);
  int assignments = 0;
  QObject::connect(&state, &AppState::sheetSettingsChanged, [&] { ++assignments; });
  for (const QString& tag :
       {customTag(roll), QStringLiteral("custom:not-a-uuid"),
        QStringLiteral("custom:") + QString::fromStdString(Uuid::random().text()),
        QStringLiteral("builtin:custom-ish"), QStringLiteral("other")}) {
    applyMediaSelection(state, tag, list);
  }
  EXPECT_EQ(assignments, 0);
  EXPECT_FALSE(state.documentModified());

  // Leaving the roll changes the media type, the custom id, the kiss cut pressure (30 to the unset
  // default of 42) and the perforation pressure (60 to 53), hence four signals. The repeated
  // choice adds none.
  applyMediaSelection(state, "builtin:printAndCut", list);
  state.setDocumentModified(false);
  applyMediaSelection(state, "builtin:printAndCut", list);
  EXPECT_EQ(assignments, 4) << "one assignment per field of the first switch only";
  EXPECT_FALSE(state.documentModified());
}

TEST_F(MediaSelectionTest, CustomMediaWithoutIDSelectsNothingUntilAFixedMediaIsChosen) {
  editSheet([](SheetSettings& s) {
    s.mediaType = MediaType::custom;
    s.customMediaTypeID.reset();
    // A pressure of 10 is neither a default nor that of a listed type, so the 42 expected below
    // can come only from choosing the fixed media.
    s.knifePressure = 10;
  });
  EXPECT_EQ(mediaSelectionTag(state.sheetSettings()), "builtin:custom");
  const auto entries = mediaPickerEntries(state.sheetSettings(), list);
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                           [](const auto& e) { return e.tag == "builtin:custom"; }));
  applyMediaSelection(state, "builtin:printAndCut", list);
  EXPECT_EQ(state.sheetSettings().mediaType, MediaType::printAndCut);
  EXPECT_EQ(state.sheetSettings().knifePressure, 42);
}

TEST_F(MediaSelectionTest, PickerEntriesListCustomTypesAndAnUnknownOne) {
  const std::vector<MediaPickerEntry> fixedOnly = mediaPickerEntries(state.sheetSettings(), {});
  ASSERT_EQ(fixedOnly.size(), 2u);
  EXPECT_EQ(fixedOnly[0].label, "Sticker 4 x 7 in  (Print + Cut)");
  EXPECT_EQ(fixedOnly[1].label, "Photo 4 x 6 in  (Print only)");
  EXPECT_FALSE(fixedOnly[1].dividerBefore);

  const auto withList = mediaPickerEntries(state.sheetSettings(), list);
  ASSERT_EQ(withList.size(), 4u);
  EXPECT_EQ(withList[2].label, QString::fromUtf8("Roll  (3.00 \u00D7 5.00 in)"));
  EXPECT_TRUE(withList[2].dividerBefore);

  // This id matches nothing in the list. The picker then appends an entry with the sheet's own
  // tag, so the current choice can still be shown.
  const Uuid gone = Uuid::random();
  editSheet([&](SheetSettings& s) {
    s.mediaType = MediaType::custom;
    s.customMediaTypeID = gone;
  });
  const auto withGone = mediaPickerEntries(state.sheetSettings(), list);
  EXPECT_EQ(withGone.back().label, "Custom");
  EXPECT_EQ(withGone.back().tag, mediaSelectionTag(state.sheetSettings()));
  EXPECT_EQ(customMediaLabel(state.sheetSettings(), list), "Custom");
  // Choosing it again finds no such type and leaves the sheet as it is.
  const SheetSettings before = state.sheetSettings();
  applyMediaSelection(state, withGone.back().tag, list);
  EXPECT_EQ(state.sheetSettings(), before);
}

}  // namespace
}  // namespace glimra::testing
