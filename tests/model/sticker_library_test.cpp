#include "model/sticker_library.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

Sticker named(const std::string& name, Uuid id = Uuid::random()) {
  Sticker sticker;
  sticker.id = id;
  sticker.name = name;
  return sticker;
}

StickerGroup group(const std::string& name, std::vector<Sticker> stickers) {
  return StickerGroup{Uuid::random(), name, StickerGroup::Kind::local, std::move(stickers)};
}

// One ID in two groups: "A2" in the first group and "B1" in the second share it.
struct StickerLibraryTest : ::testing::Test {
  Uuid shared = Uuid::random();
  StickerLibrary library{group("A", {named("A1"), named("A2", shared)}),
                         group("B", {named("B1", shared), named("B2")})};
};

TEST_F(StickerLibraryTest, LooksUpTheFirstStickerWithAnIDAndEveryOneInOrder) {
  EXPECT_EQ(library.locate(shared), (StickerLocation{0, 1}));
  ASSERT_NE(library.sticker(shared), nullptr);
  EXPECT_EQ(library.sticker(shared)->name, "A2");
  EXPECT_EQ(library.locateAll(shared), (std::vector<StickerLocation>{{0, 1}, {1, 0}}));
  EXPECT_EQ(library.locate(library[1].stickers[1].id), (StickerLocation{1, 1}));

  const Uuid unknown = Uuid::random();
  EXPECT_FALSE(library.locate(unknown));
  EXPECT_EQ(library.sticker(unknown), nullptr);
  EXPECT_TRUE(library.locateAll(unknown).empty());
  EXPECT_FALSE(library.contains(unknown));

  EXPECT_EQ(library.groupIndex(library[1].id), 1u);
  EXPECT_EQ(library.groupIndexNamed("B"), 1u);
  EXPECT_FALSE(library.groupIndexNamed("C"));
  EXPECT_EQ(library.findSticker([](const Sticker& s) { return s.name.starts_with("B"); }),
            (StickerLocation{1, 0}));
}

TEST_F(StickerLibraryTest, EveryChangeKeepsTheLookupsCurrent) {
  // Moving the first holder of the ID away leaves the other one to be found.
  library.updateGroups([](std::vector<StickerGroup>& groups) {
    groups[0].stickers.erase(groups[0].stickers.begin() + 1);
    std::swap(groups[0], groups[1]);
  });
  EXPECT_EQ(library.locate(shared), (StickerLocation{0, 0}));
  EXPECT_EQ(library.sticker(shared)->name, "B1");

  // A sticker given another ID in place is found by the new one only.
  const Uuid renamed = Uuid::random();
  library.updateSticker({0, 0}, [&](Sticker& sticker) { sticker.id = renamed; });
  EXPECT_FALSE(library.contains(shared));
  EXPECT_EQ(library.locate(renamed), (StickerLocation{0, 0}));

  library.updateSticker({0, 1}, [](Sticker& sticker) { sticker.name = "B2 again"; });
  EXPECT_EQ(library.stickerAt({0, 1}).name, "B2 again");
  EXPECT_EQ(library, StickerLibrary(library.groups())) << "equal by the groups alone";
}

}  // namespace
}  // namespace glimra
