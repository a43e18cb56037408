/*
 * Checks how sheet settings are decoded from JSON, filled in from user defaults, clamped, written
 * back and compared. Most tests parse a small JSON text and look at the resulting fields; others
 * override a stored default for the length of a scope and see what the settings make of it. The
 * plain default values expected here hold only while no user default is stored, so overrides must
 * not outlast their scope.
 */
#include "model/sheet_settings.h"

#include <gtest/gtest.h>

#include "support/scoped_default.h"

namespace glimra {
namespace {

using testing::ScopedDefault;

// Errors are not caught here, so a DecodeError reaches the calling test with its field path
// intact.
SheetSettings decodeSheet(const std::string& text) {
  return SheetSettings::fromJson(json::parse(text));
}

TEST(SheetSettings, EmptyObjectTakesDefaults) {
  const SheetSettings s = decodeSheet("{}");
  EXPECT_EQ(s.mediaType, MediaType::printAndCut);
  EXPECT_EQ(s.knifePressure, 42);
  EXPECT_EQ(s.cutMarginMM, 1.5);
  EXPECT_EQ(s.stickerGapMM, 2);
  EXPECT_EQ(s.leftMarginMM, 2);
  EXPECT_EQ(s.sheetCopies, 1);
  EXPECT_EQ(s.perfCut, (PerfCutSettings{false, 53, 0.05, 8}));
  EXPECT_TRUE(s.packAllowsRotation);
  EXPECT_EQ(s.packMaxStickerSizeMM, 45);
  EXPECT_TRUE(s.backgroundUsesGlobalDefault);
  EXPECT_FALSE(s.backgroundColorHex || s.backgroundImageData || s.backgroundImageFileExtension ||
               s.backgroundOverridePath || s.customMediaTypeID);
  EXPECT_EQ(s.sizeInches(), (Size{4, 7}));
  EXPECT_TRUE(s.supportsCut());
  // Decoding an empty object and making defaults directly must agree in every compared field, so a
  // new field needs the same default on both routes.
  EXPECT_EQ(s, SheetSettings::makeDefault());
}

// Stored defaults are read at each decode, not kept from an earlier one. They pass through the
// same limits as values from JSON: a stored size of -3 becomes 0, whether the settings are decoded
// or made directly.
TEST(SheetSettings, DecodingTakesTheUserDefaultsOfTheMoment) {
  const ScopedDefault pressure("defaultKissCutPressure", 60);
  const ScopedDefault maxSize("defaultPackMaxStickerSizeMM", -3);
  const ScopedDefault rotation("defaultPackAllowsRotation", false);
  const SheetSettings s = decodeSheet("{}");
  EXPECT_EQ(s.knifePressure, 60);
  EXPECT_EQ(s.packMaxStickerSizeMM, 0);
  EXPECT_FALSE(s.packAllowsRotation);
  EXPECT_EQ(SheetSettings::makeDefault().packMaxStickerSizeMM, 0);
}

// Copies are held to 1 through 99, so 0 and -5 become 1 and 150 becomes 99, with no error raised.
// The sticker size has a floor of 0.
TEST(SheetSettings, ClampsCopiesAndMaxStickerSize) {
  const std::pair<const char*, std::int64_t> copies[] = {
      {"0", 1}, {"-5", 1}, {"150", 99}, {"42", 42}};
  for (const auto& [text, expected] : copies) {
    EXPECT_EQ(decodeSheet(std::string(R"({"sheetCopies": )") + text + "}").sheetCopies, expected)
        << text;
  }
  EXPECT_EQ(decodeSheet(R"({"packMaxStickerSizeMM": -3})").packMaxStickerSizeMM, 0);
  EXPECT_EQ(decodeSheet(R"({"packMaxStickerSizeMM": 30})").packMaxStickerSizeMM, 30);
}

// An old depth from 0 to 1 maps in a straight line onto pressures 42 to 100: a depth of 0.5 gives
// 42 + 0.5 × 58 = 71. An explicit pressure wins over the depth, and with neither the result is 53,
// so a missing depth is not the same as a depth of 0.
TEST(SheetSettings, PerforationPressureMigratesFromDepth) {
  const std::pair<const char*, double> cases[] = {
      {R"({"perforationDepth": 0.5})", 71},
      {R"({"perforationDepth": 0})", 42},
      {R"({"perforationDepth": 1})", 100},
      {R"({"perforationDepth": 0.5, "knifePressure": 60})", 60},
      {R"({})", 53},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(PerfCutSettings::fromJson(json::parse(text)).knifePressure, expected) << text;
  }
  // The old field is read but never written, so saving settles the migration.
  EXPECT_FALSE(PerfCutSettings::makeDefault().toJson().contains("perforationDepth"));
}

TEST(SheetSettings, MediaTypeAndBackgroundDecoding) {
  EXPECT_EQ(decodeSheet(R"({"mediaType": "printOnly"})").sizePoints(), (Size{384, 576}));
  // A null counts as an absent key and takes the default, unlike a value of the wrong type, which
  // fails below.
  EXPECT_EQ(decodeSheet(R"({"mediaType": null})").mediaType, MediaType::printAndCut);
  // Five inches are 127 mm. The height is not given, so it takes its default of 7 inches, 177.8
  // mm, compared with a small tolerance because that product may not be exact in binary.
  const SheetSettings custom =
      decodeSheet(R"({"mediaType": "custom", "customWidthInches": 5, "customSupportsCut": false})");
  EXPECT_EQ(custom.sizeMM().width, 127);
  EXPECT_DOUBLE_EQ(custom.sizeMM().height, 177.8);
  EXPECT_FALSE(custom.supportsCut());
  EXPECT_FALSE(decodeSheet(R"({"mediaType": "printOnly"})").supportsCut());

  // A background that is not an object is ignored instead of failing the decode. A colour inside
  // the object is not read either; the setting comes only from the top-level key.
  EXPECT_FALSE(decodeSheet(R"({"background": "white"})").backgroundImageData);
  EXPECT_FALSE(decodeSheet(R"({"background": 3})").backgroundImageData);
  EXPECT_FALSE(decodeSheet(R"({"background": {"color": "#112233"}})").backgroundColorHex);
  const SheetSettings withImage =
      decodeSheet(R"({"background": {"imageData": "AAEC", "imageFileExtension": "png"}})");
  // The first byte is zero, so the expected array needs its length spelled out.
  EXPECT_EQ(withImage.backgroundImageData, QByteArray("\x00\x01\x02", 3));
  EXPECT_EQ(withImage.backgroundImageFileExtension, "png");

  // Messages are compared whole: the path to the field, then the reason. Values are not converted
  // to fit: the text "42" is no number, 1 is not true, and 2.5 copies are refused, not rounded.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"mediaType": "PrintOnly"})", R"(mediaType: unknown value "PrintOnly")"},
      {R"({"mediaType": 1})", "mediaType: expected a text"},
      {R"({"knifePressure": "42"})", "knifePressure: expected a number"},
      {R"({"background": {"imageData": 5}})", "background.imageData: expected base64 text"},
      {R"({"background": {"imageData": "%%%"}})", "background.imageData: invalid base64"},
      {R"({"perfCut": {"enabled": 1}})", "perfCut.enabled: expected true or false"},
      {R"({"sheetCopies": 2.5})", "sheetCopies: expected an integer"},
  };
  for (const auto& [text, message] : failures) {
    try {
      decodeSheet(text);
      ADD_FAILURE() << text;
    } catch (const json::DecodeError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

// With no colour chosen, only the nested copy is written, as white. Since reading ignores that
// copy, the setting comes back as unset and not as a chosen white; a chosen colour survives
// through the top-level key.
TEST(SheetSettings, BackgroundColourIsWrittenTwice) {
  SheetSettings s = SheetSettings::makeDefault();
  json::Ordered out = s.toJson();
  EXPECT_FALSE(out.contains("backgroundColorHex"));
  EXPECT_EQ(out["background"], (json::Ordered{{"color", "#FFFFFF"}}));

  s.backgroundColorHex = "#A1B2C3";
  s.backgroundImageData = QByteArray("png bytes");
  s.backgroundImageFileExtension = "png";
  s.customMediaTypeID = Uuid::random();
  s.backgroundOverridePath = "/home/user/bg.png";
  out = s.toJson();
  EXPECT_EQ(out["backgroundColorHex"], "#A1B2C3");
  EXPECT_EQ(out["background"]["color"], "#A1B2C3");
  EXPECT_EQ(SheetSettings::fromJson(json::parse(json::writePretty(out))), s);
}

// The two images have the same length and differ in their last byte, so comparing sizes alone
// would not pass. Hashes are compared only for equal settings, because unequal ones may share a
// hash.
TEST(SheetSettings, EqualityComparesImageBytes) {
  SheetSettings a = SheetSettings::makeDefault();
  a.backgroundImageData = QByteArray("abcd");
  SheetSettings b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<SheetSettings>{}(a), std::hash<SheetSettings>{}(b));
  b.backgroundImageData = QByteArray("abce");
  EXPECT_NE(a, b);
}

// A stored margin is held to -10 through 10 mm, and one that is not a number gives 1.5. Each
// override sits in its own block so that it ends before the next sets the same key.
TEST(SheetSettings, GettersFallBackAndClamp) {
  {
    const ScopedDefault margin("defaultCutMarginMM", 25);
    EXPECT_EQ(SheetSettings::defaultCutMarginMM(), 10);
  }
  {
    const ScopedDefault margin("defaultCutMarginMM", -12);
    EXPECT_EQ(SheetSettings::defaultCutMarginMM(), -10);
  }
  {
    const ScopedDefault margin("defaultCutMarginMM", "wide");
    EXPECT_EQ(SheetSettings::defaultCutMarginMM(), 1.5);
  }
  {
    const ScopedDefault media("defaultMediaType", "printOnly");
    EXPECT_EQ(SheetSettings::makeForNewDocument().mediaType, MediaType::printOnly);
  }
  // An unknown stored media type falls back quietly, whereas the same kind of mistake in a
  // document's JSON fails the decode.
  const ScopedDefault media("defaultMediaType", "poster");
  EXPECT_EQ(SheetSettings::makeForNewDocument().mediaType, MediaType::printAndCut);
}

}  // namespace
}  // namespace glimra
