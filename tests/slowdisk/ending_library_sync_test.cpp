#include <gtest/gtest.h>

#include <QDir>

#include "library/library_file_reader.h"
#include "library/library_manager_fixture.h"
#include "platform/app_paths.h"
#include "sync_watch.h"

namespace glimra::testing {
namespace {

// The desktop kills a process it told to end within seconds, and on a slow disk a single sync
// takes longer than that: the library's save at the ending, to the automatic file or to the
// user's own, is put in place without a sync, which the system keeps however the process ends.
TEST_F(LibraryFixture, TheEndingSavesTheLibraryWithoutASync) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "the user's own library file" : "the automatic library");
    manager.reset();
    QDir(applicationDataDirectory()).removeRecursively();
    restart();
    finish(manager->loadOnLaunch());
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    const QString file = libraryFileInUse(own);
    manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
    defaults.waitForWrites();

    const SyncWatch syncs;
    EXPECT_FALSE(manager->saveWithoutQuestions());
    EXPECT_EQ(syncs.onMainThread() + syncs.elsewhere(), 0);
    const std::vector<GlimLibraryGroup> saved = LibraryFileReader::read(file).package.groups;
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].stickers.size(), 1u);
    EXPECT_EQ(saved[0].stickers[0].name, "Tom");
  }
}

}  // namespace
}  // namespace glimra::testing
