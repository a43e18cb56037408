#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

#include "library/library_file_reader.h"
#include "library/library_manager_fixture.h"
#include "platform/app_paths.h"
#include "platform/file_io.h"
#include "support/event_wait.h"
#include "sync_watch.h"

namespace glimra::testing {
namespace {

// Whether `work` ends, with the event loop running, before the cap that stops a test that
// would otherwise hang.
bool endsWithinCap(const QFuture<void>& work) {
  QFutureWatcher<void> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kEventWaitCap, &loop, &QEventLoop::quit);
  watcher.setFuture(work);
  if (!work.isFinished()) loop.exec();
  return work.isFinished();
}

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

// The desktop ends Glimra while the automatic save of the library is in its sync, which a slow
// disk holds for longer than the desktop waits, and the library changed once more since that
// save began: the ending's write is not queued behind the sync but put in place beside it, with
// the last change, and the earlier save, once its sync ends, leaves the ending's file there.
TEST_F(LibraryFixture, TheEndingsLibraryWriteLandsBesideASaveHeldInItsSync) {
  finish(manager->loadOnLaunch());
  writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
  finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
  const QString file = LibraryManager::autoLibraryURL();
  const auto savedNames = [&file] {
    std::vector<std::string> names;
    for (const GlimLibraryGroup& group : LibraryFileReader::read(file).package.groups) {
      for (const SessionStickerAsset& sticker : group.stickers) names.push_back(sticker.name);
    }
    return names;
  };

  HeldSync slowDisk(file);
  clock.advance(LibraryAutoSaver::kLongestDelay);
  ASSERT_TRUE(slowDisk.waitUntilHeld()) << "the automatic save did not begin";
  manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);

  const LibraryManager::SaveEnd ending = manager->beginSaveWithoutQuestions();
  ASSERT_TRUE(endsWithinCap(ending.writing)) << "the ending's write waits for the held sync";
  EXPECT_EQ(ending.end(), std::nullopt);
  EXPECT_EQ(savedNames(), std::vector<std::string>{"Tom"});

  slowDisk.release();
  manager->libraryFile().waitForWrites();
  EXPECT_EQ(savedNames(), std::vector<std::string>{"Tom"})
      << "the earlier save was put over the ending's";
  EXPECT_TRUE(stagedFilesOf(file).isEmpty()) << "the earlier save's file was left beside it";
}

}  // namespace
}  // namespace glimra::testing
