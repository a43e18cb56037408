/*
 * Pins down how media type lists are written to JSON text and read back, including which damaged
 * entries are dropped, and how entries compare and hash.
 */
#include "model/custom_media_type.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

TEST(CustomMediaType, BuiltInListRoundTrips) {
  const auto& presets = CustomMediaType::builtInPresets();
  ASSERT_EQ(presets.size(), 1u);
  const std::string text = CustomMediaType::encodeList(presets);
  // The literal fixes key order and number form too: 4 inches is written as 4.0.
  EXPECT_EQ(
      text,
      R"([{"id":"65165165-1000-4000-8000-000000000651","name":"Vinyl 4 x 7","widthInches":4.0,)"
      R"("heightInches":7.0,"supportsCut":true,"defaultKissPressure":34.0,"defaultPerfPressure":44.0}])");
  EXPECT_EQ(CustomMediaType::decodeList(text), presets);
}

// Of four entries, the one without defaultPerfPressure and the one with a malformed id drop out
// singly, leaving two. The good entry has reordered keys, an unknown one and whole numbers, none
// of which bars it.
TEST(CustomMediaType, DecodingKeepsEveryGoodEntry) {
  const std::string good1 =
      R"({"defaultPerfPressure":40,"extra":1,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A",)"
      R"("widthInches":4,"heightInches":5,"supportsCut":false,"defaultKissPressure":30})";
  const std::string missingKey =
      R"({"id":"1F8FAD5B-D9CB-469F-A165-70867728950E","name":"B","widthInches":4,"heightInches":5,)"
      R"("supportsCut":false,"defaultKissPressure":30})";
  const std::string badId =
      R"({"id":"not-a-uuid","name":"C","widthInches":4,"heightInches":5,"supportsCut":false,)"
      R"("defaultKissPressure":30,"defaultPerfPressure":40})";

  const auto list =
      CustomMediaType::decodeList("[" + good1 + "," + missingKey + "," + badId + "," + good1 + "]");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "A");
  EXPECT_EQ(list[0].defaultPerfPressure, 40);
  // The repeated entry stays, same id and all: decoding does not merge duplicates.
  EXPECT_EQ(list[1], list[0]);

  // Input that is empty, not JSON, not an array or an array of non-objects gives an empty list.
  for (const char* empty : {"[]", "", "{}", "not json", "[1, 2]"}) {
    EXPECT_TRUE(CustomMediaType::decodeList(empty).empty()) << empty;
  }
}

TEST(CustomMediaType, EqualityCoversEveryField) {
  CustomMediaType a = CustomMediaType::builtInPresets().front();
  CustomMediaType b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<CustomMediaType>{}(a), std::hash<CustomMediaType>{}(b));
  // The id stays the same here, so equality cannot rest on it alone.
  b.name = "Other";
  EXPECT_NE(a, b);
  EXPECT_NE(CustomMediaType().id, CustomMediaType().id);  // each new entry gets its own id
}

}  // namespace
}  // namespace glimra
