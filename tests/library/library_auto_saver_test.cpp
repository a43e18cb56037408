/*
 * Checks when the auto saver writes the library, what it does with changes and requests that come
 * while a write runs, and how it reports and retries failures. The fixture swaps the write step
 * for a hook that records group names, holds or throws on demand. That hook runs away from the
 * main thread, so tests steer it through atomics and semaphores. A test changes the library, moves
 * the fixture's clock on, lets events run until the saver is idle, and then reads the recorded
 * writes and callbacks.
 */
#include <QSemaphore>
#include <atomic>
#include <mutex>

#include "library/library_auto_saver.h"
#include "library_manager_fixture.h"
#include "platform/file_io.h"
#include "support/event_wait.h"

namespace glimra::testing {
namespace {

using std::chrono::seconds;

// A saver on the fixture's state whose writes are recorded instead of going to disk; a
// write can be held until the test lets it go, or made to fail.
struct AutoSaverFixture : LibraryFixture {
  // Guards `written`, which the hook appends to on its worker while the test may be reading its
  // size.
  std::mutex mutex;
  std::vector<std::vector<std::string>> written;  // group names of each write
  std::atomic<int> failuresLeft = 0;
  std::atomic<bool> holdWrites = false;
  std::atomic<bool> writeFiles = false;
  // A held write releases `entered` once it has begun, and then blocks until the test releases
  // `release`.
  QSemaphore entered;
  QSemaphore release;
  std::vector<QString> reported;
  int savedCalls = 0;
  LibraryFile file{LibraryFile::Hooks{
      .write =
          [this](const std::vector<StickerGroup>& groups, const QString& path,
                 const PlaceFile& place) {
            // The flag is read once as a write starts: clearing it later does not free a write
            // that is already blocked, which still needs its own `release.release()`.
            if (holdWrites) {
              entered.release();
              release.acquire();
            }
            // A failing write throws before its names are recorded, so `written` holds successful
            // writes only.
            if (failuresLeft > 0) {
              --failuresLeft;
              throw FileError("the disk is full");
            }
            std::vector<std::string> names;
            for (const auto& group : groups) names.push_back(group.name);
            if (writeFiles) writeFileAtomically(path, "library", place);
            const std::lock_guard lock(mutex);
            written.push_back(std::move(names));
          },
  }};
  LibraryAutoSaver saver{
      file, LibraryAutoSaver::Hooks{
                .snapshot = [this] { return state->library().groups(); },
                .mayWrite = [] { return true; },
                .saved = [this] { ++savedCalls; },
                .failed = [this](const QString& reason) { reported.push_back(reason); },
            }};

  AutoSaverFixture() {
    file.use(folder.filePath("library.glimlib"), std::nullopt);
    saver.watch(*state);
  }

  void addGroup(const std::string& name) {
    state->updateLibrary([&](std::vector<StickerGroup>& library) {
      library.push_back(StickerGroup{Uuid::random(), name, StickerGroup::Kind::local, {}});
    });
  }
  // Lets a write that has started come back to the main thread.
  void settleWrites() {
    // The limit runs on real time, since the fixture's clock stands still while this loop waits.
    QElapsedTimer timer;
    timer.start();
    while (saver.isSaving() && timer.elapsed() < kEventWaitCap.count()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(saver.isSaving());
  }
  // Not for use while a write is held: settling would then wait for it until the cap and fail.
  void advance(Clock::Duration by) {
    clock.advance(by);
    settleWrites();
  }
  std::size_t writeCount() {
    const std::lock_guard lock(mutex);
    return written.size();
  }
};

TEST_F(AutoSaverFixture, WritesOnlyChangesAndAFewSecondsAfterTheLastOne) {
  advance(std::chrono::minutes(10));
  EXPECT_EQ(writeCount(), 0u) << "nothing changed";

  // A comes at 0 s and B at 2 s. At 4 s only two seconds have passed since B, so nothing is
  // written; at 5 s the three seconds are full, and one write holds both.
  addGroup("A");
  advance(seconds(2));
  addGroup("B");  // restarts the wait
  advance(seconds(2));
  EXPECT_EQ(writeCount(), 0u);
  advance(seconds(1));
  ASSERT_EQ(writeCount(), 1u);
  EXPECT_EQ(written.back(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(savedCalls, 1);
  EXPECT_FALSE(saver.hasUnsavedChanges());

  advance(std::chrono::minutes(10));
  EXPECT_EQ(writeCount(), 1u) << "saved once, not again while unchanged";

  // A change every two seconds still reaches the file within the longest delay.
  for (int i = 0; i < 20; ++i) {
    // Twenty changes two seconds apart span 40 s without one quiet gap of three seconds, so only
    // the limit on the delay can bring about a second write.
    addGroup("C" + std::to_string(i));
    advance(seconds(2));
  }
  EXPECT_GE(writeCount(), 2u);
}

TEST_F(AutoSaverFixture, AChangeWhileWritingWaitsForTheWriteThenIsWritten) {
  holdWrites = true;
  addGroup("A");
  // The clock is moved directly, because `advance` would wait for the write that is held on
  // purpose.
  clock.advance(seconds(3));
  ASSERT_TRUE(entered.tryAcquire(1, 10000)) << "the first write started";

  addGroup("B");
  clock.advance(seconds(30));
  EXPECT_TRUE(saver.isSaving());
  EXPECT_EQ(entered.available(), 0) << "no second write while the first runs";

  // Cleared before the release, so that the follow-up write for B does not block as well.
  holdWrites = false;
  release.release();
  settleWrites();
  EXPECT_TRUE(saver.hasUnsavedChanges()) << "the first write did not hold B";
  EXPECT_EQ(savedCalls, 0);
  advance(seconds(3));
  ASSERT_EQ(writeCount(), 2u);
  EXPECT_EQ(written[0], (std::vector<std::string>{"A"}));
  EXPECT_EQ(written[1], (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(savedCalls, 1);
}

TEST_F(AutoSaverFixture, AFailedWriteIsReportedOnceRetriedAndNeverCountedAsSaved) {
  // The first write and its first retry fail; the second retry finds the counter at 0 and
  // succeeds.
  failuresLeft = 2;
  addGroup("A");
  advance(seconds(3));
  EXPECT_EQ(reported, (std::vector<QString>{"the disk is full"}));
  EXPECT_TRUE(saver.hasUnsavedChanges());
  EXPECT_EQ(savedCalls, 0);

  advance(LibraryAutoSaver::kRetryDelay);  // fails again, without a second report
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(writeCount(), 0u);

  advance(LibraryAutoSaver::kRetryDelay);
  EXPECT_EQ(writeCount(), 1u);
  EXPECT_FALSE(saver.hasUnsavedChanges());
  EXPECT_EQ(savedCalls, 1);
}

TEST_F(AutoSaverFixture, ASaveNowIsWrittenAfterTheRunningWriteAndCatchesUp) {
  holdWrites = true;
  addGroup("A");
  clock.advance(seconds(3));
  ASSERT_TRUE(entered.tryAcquire(1, 10000));
  addGroup("B");
  holdWrites = false;
  release.release();
  // The first write was let go but may still be running here. The blocking call returns with both
  // writes recorded and no changes left, without the test processing events in between.
  EXPECT_FALSE(saver.saveNow(state->library().groups(), folder.filePath("library.glimlib"),
                             LibraryAutoSaver::Waiting::blocking));
  ASSERT_EQ(writeCount(), 2u);
  EXPECT_EQ(written[1], (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(saver.hasUnsavedChanges());
  settleWrites();
}

// The library moved to a file of the user's while a save of the automatic file was under way:
// that save ends, and the file it wrote goes.
TEST_F(AutoSaverFixture, AFileRemovedWhileASaveIsUnderWayStaysRemoved) {
  const QString path = folder.filePath("library.glimlib");
  writeFiles = true;
  holdWrites = true;
  addGroup("A");
  clock.advance(seconds(3));
  ASSERT_TRUE(entered.tryAcquire(1, 10000));
  // Asked for while the write is still blocked, so the file does not exist yet and the removal has
  // to come after it.
  file.removeAfterWrites(path);
  holdWrites = false;
  release.release();
  settleWrites();
  file.waitForWrites();
  // Shows that the held write did run to its end, so the missing file below is the work of the
  // removal and not of a skipped write.
  EXPECT_EQ(writeCount(), 1u);
  EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace glimra::testing
