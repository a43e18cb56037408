#include <chrono>

#include "document_fixture.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;
using testing::DocumentFixture;

struct AutosaveTest : DocumentFixture {
  void SetUp() override {
    layOut({makeSticker("heart")}, {0});
    ASSERT_TRUE(state->writeDocument(path("a.glimra")));
    previewRenders = 0;
  }
  void edit() {
    auto settings = state->sheetSettings();
    settings.sheetCopies += 1;
    state->setSheetSettings(settings);
  }
};

TEST_F(AutosaveTest, SavesThreeSecondsAfterTheLastEdit) {
  defaults.setBool("autoSave", true);
  for (int i = 0; i < 4; ++i) {
    edit();
    clock.advance(1s);
  }
  EXPECT_EQ(previewRenders, 0) << "edits every second keep postponing it";
  clock.advance(1999ms);
  EXPECT_EQ(previewRenders, 0);
  clock.advance(1ms);
  EXPECT_EQ(previewRenders, 1);
  EXPECT_FALSE(state->documentModified());
  clock.advance(10s);
  EXPECT_EQ(previewRenders, 1);
}

TEST_F(AutosaveTest, SavesOnlyWhenSwitchedOnWithAFileAndStillModified) {
  edit();
  clock.advance(5s);
  EXPECT_EQ(previewRenders, 0) << "off unless switched on";

  defaults.setBool("autoSave", true);
  edit();
  clock.advance(1s);
  ASSERT_TRUE(state->save());
  clock.advance(5s);
  EXPECT_EQ(previewRenders, 1) << "saved by hand within the wait: not saved again";

  state->setDocumentURL(std::nullopt);
  edit();
  clock.advance(5s);  // an untitled document would need the save panel, which is unscripted
  EXPECT_EQ(previewRenders, 1);
  EXPECT_TRUE(dialogs.savePanels.empty());
}

TEST_F(AutosaveTest, AGoneStateIsNotSaved) {
  defaults.setBool("autoSave", true);
  edit();
  state.reset();
  clock.advance(5s);
  EXPECT_EQ(previewRenders, 0);
}

}  // namespace
}  // namespace glimra
