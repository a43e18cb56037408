/*
 * Checks how the list of background images is turned into JSON text and back, kept in the user
 * defaults, and extended with new files. The cases feed hand-written JSON to the decoder or build
 * lists by adding paths, then compare whole items, names or paths. Those that need a defaults
 * store open one in a temporary folder of their own, so no state passes from one case to another.
 */
#include "library/background_library.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/user_defaults.h"

namespace glimra {
namespace {

using Items = std::vector<BackgroundLibraryItem>;

// A bare object without list brackets, so that a case can place it beside other entries and add
// the brackets itself.
constexpr const char* kGoodEntry =
    R"({"id":"0F8E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","name":"Sky","path":"/a/Sky.png",)"
    R"("addedAt":787000000.25})";

std::vector<std::string> names(const Items& items) {
  std::vector<std::string> result;
  for (const auto& item : items) result.push_back(item.name);
  return result;
}

std::vector<std::string> paths(const Items& items) {
  std::vector<std::string> result;
  for (const auto& item : items) result.push_back(item.path);
  return result;
}

TEST(BackgroundLibrary, EncodesTheFourKeysCompactlyAndReadsThemBack) {
  EXPECT_EQ(encodeBackgroundLibrary({}), "[]");

  // The time 12.5 has an exact binary form, so it can be compared for equality after the trip
  // through text.
  const Items items = addBackgroundImages({"/pictures/Sky.png", "/pictures/Paper.jpg"}, {}, 12.5);
  const std::string text = encodeBackgroundLibrary(items);
  // Neither the names nor the paths hold a space, so one found here could only come from the
  // encoder's layout.
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_EQ(decodeBackgroundLibrary(text), items);

  const json::Value stored = json::parse(text);
  ASSERT_TRUE(stored.is_array());
  ASSERT_EQ(stored.size(), 2u);
  // Paper comes first although Sky was given first, because adding sorts by name.
  const json::Value& first = stored[0];
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first["id"], items[0].id.text());
  EXPECT_EQ(first["name"], "Paper");
  EXPECT_EQ(first["path"], "/pictures/Paper.jpg");
  EXPECT_TRUE(first["addedAt"].is_number());
  EXPECT_EQ(first["addedAt"].get<double>(), 12.5);
}

TEST(BackgroundLibrary, ReadsEscapedSlashesAndIgnoresExtraKeys) {
  // In a raw string the backslashes reach the decoder as written, and JSON reads each escaped
  // slash as a plain one.
  const std::string text =
      R"([{"id":"0F8E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","name":"Sky","path":"\/a\/Sky.png",)"
      R"("addedAt":787000000.25,"colour":"blue"}])";
  const Items items = decodeBackgroundLibrary(text);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].path, "/a/Sky.png");
  EXPECT_EQ(items[0].addedAt, 787000000.25);
  EXPECT_EQ(encodeBackgroundLibrary(items).find("colour"), std::string::npos);
}

TEST(BackgroundLibrary, UnreadableTextReadsAsTheEmptyList) {
  // Some of these are broken JSON, others are valid JSON whose top level is not a list, such as
  // the string that merely contains "[]".
  for (const char* text : {"", "not json", "{}", R"({"id":"x"})", "[1,2", "null", "\"[]\""}) {
    EXPECT_TRUE(decodeBackgroundLibrary(text).empty()) << text;
  }
}

// A damaged entry is dropped on its own; its neighbours survive, so the next write of the
// list does not wipe every other background.
TEST(BackgroundLibrary, ABadEntryDropsOnlyItself) {
  // Each object has a single defect: a missing or textual time, a malformed id, a numeric name or
  // a null path. The last two are not objects at all. The well-formed ids differ from the good
  // entry's, so no drop can be put down to a duplicate id.
  const std::string badEntries[] = {
      R"({"id":"0F8E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5C","name":"A","path":"/a"})",
      R"({"id":"0F8E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5C","name":"A","path":"/a","addedAt":"2024-01-01"})",
      R"({"id":"not-a-uuid","name":"A","path":"/a","addedAt":1})",
      R"({"id":"0F8E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5C","name":7,"path":"/a","addedAt":1})",
      R"({"id":"0F8E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5C","name":"A","path":null,"addedAt":1})",
      R"("just text")",
      R"([])",
  };
  for (const std::string& bad : badEntries) {
    // The bad entry stands first, so the decoder has to carry on past it to reach the good one.
    const Items items = decodeBackgroundLibrary("[" + bad + "," + kGoodEntry + "]");
    ASSERT_EQ(items.size(), 1u) << bad;
    EXPECT_EQ(items[0].name, "Sky") << bad;
  }

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  UserDefaults defaults(folder.filePath("defaults.json"));
  // Written as raw text, since encoding a list of items could not produce the damaged entry.
  defaults.setText(kBackgroundLibraryItemsKey,
                   std::string("[") + badEntries[0] + "," + kGoodEntry + "]");
  storeBackgroundLibrary(defaults,
                         addBackgroundImages({"/b/Paper.png"}, storedBackgroundLibrary(defaults)));
  EXPECT_EQ(paths(storedBackgroundLibrary(defaults)),
            (std::vector<std::string>{"/b/Paper.png", "/a/Sky.png"}));
}

TEST(BackgroundLibrary, StoredListFallsBackToEmpty) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  UserDefaults defaults(folder.filePath("defaults.json"));
  EXPECT_TRUE(storedBackgroundLibrary(defaults).empty());
  // The key now exists but holds a number instead of text, which must read like a missing key.
  defaults.setNumber(kBackgroundLibraryItemsKey, 3);
  EXPECT_TRUE(storedBackgroundLibrary(defaults).empty());
  storeBackgroundLibrary(defaults, {});
  // Storing an empty list writes "[]" over the number.
  EXPECT_EQ(defaults.text(kBackgroundLibraryItemsKey), "[]");
}

TEST(BackgroundLibrary, AddingNamesEntriesAfterTheirFiles) {
  // Only the part from the last dot on is cut, so "photo.tar.gz" gives "photo.tar". A name whose
  // only dot is its first or last character stays whole.
  const std::pair<std::string, std::string> cases[] = {
      {"/p/Sky.Blue.png", "Sky.Blue"}, {"/p/README", "README"},          {"/p/.hidden", ".hidden"},
      {"/p/trailing.", "trailing."},   {"/p/photo.tar.gz", "photo.tar"},
  };
  for (const auto& [path, name] : cases) {
    const Items items = addBackgroundImages({path}, {}, 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, name) << path;
    EXPECT_EQ(items[0].path, path);
    EXPECT_EQ(items[0].addedAt, 1);
    EXPECT_FALSE(items[0].id.isNil());
  }
}

TEST(BackgroundLibrary, AddingSkipsListedPathsAndSortsLikeTheFileBrowser) {
  // The repeated path shows that duplicates are skipped within one call too. "Paper 2" precedes
  // "Paper 10" because digits compare as numbers; character by character, "1" would come first.
  Items items = addBackgroundImages({"/p/Paper 10.png", "/p/Paper 2.png", "/p/Paper 2.png"}, {});
  EXPECT_EQ(names(items), (std::vector<std::string>{"Paper 2", "Paper 10"}));

  // Letter case is ignored: by character code the capital B would sort before the small a.
  items = addBackgroundImages({"/q/Banana.png", "/q/apple.png"}, items);
  EXPECT_EQ(names(items), (std::vector<std::string>{"apple", "Banana", "Paper 2", "Paper 10"}));

  // Same name from two folders: both kept, in the order they were added.
  items = addBackgroundImages({"/b/Sky.png", "/a/Sky.png"}, items);
  EXPECT_EQ(paths(items),
            (std::vector<std::string>{"/q/apple.png", "/q/Banana.png", "/p/Paper 2.png",
                                      "/p/Paper 10.png", "/b/Sky.png", "/a/Sky.png"}));

  // Nothing new still sorts the list it was given.
  Items reversed(items.rbegin(), items.rend());
  // Reversing also swaps the two Sky entries, and comparing names alone leaves their order open.
  const Items resorted = addBackgroundImages({"/a/Sky.png"}, reversed);
  EXPECT_EQ(names(resorted),
            (std::vector<std::string>{"apple", "Banana", "Paper 2", "Paper 10", "Sky", "Sky"}));
  EXPECT_EQ(resorted.size(), items.size());
}

TEST(BackgroundLibrary, EnsureAddsOnlyANewPath) {
  // Deliberately out of order, so that the equality checks below would notice a sort as well as an
  // addition. With no new path the list comes back untouched, unlike adding, which sorts
  // regardless.
  const Items unsorted = {
      {.id = Uuid::random(), .name = "Zebra", .path = "/z/Zebra.png", .addedAt = 1},
      {.id = Uuid::random(), .name = "Apple", .path = "/a/Apple.png", .addedAt = 2},
  };
  EXPECT_EQ(ensureBackgroundInLibrary("", unsorted), unsorted);
  EXPECT_EQ(ensureBackgroundInLibrary("/a/Apple.png", unsorted), unsorted);

  // A path that is new does sort the whole list, so Apple moves ahead of Zebra.
  const Items grown = ensureBackgroundInLibrary("/m/Mango.jpeg", unsorted);
  EXPECT_EQ(names(grown), (std::vector<std::string>{"Apple", "Mango", "Zebra"}));
}

}  // namespace
}  // namespace glimra
