#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTest>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/app_pools.h"
#include "platform/source_reads.h"
#include "support/event_wait.h"
#include "support/virtual_time_runner.h"

namespace glimra::testing {
namespace {

// A source reads a few files at once, the others in the order they asked. A read whose work
// was given up by its turn reads nothing and hands its turn straight on: a drop stopped while
// its reads wait behind a stalled share leaves the source no turn short once the share answers.
TEST(SourceReads, ReadsAFewAtOnceInTurnAndAReadGivenUpHandsItsTurnOn) {
  VirtualClock clock;
  const std::shared_ptr<SourceReads> source = SourceReads::make(clock);
  QSemaphore began;
  QSemaphore answered;
  std::mutex reading;
  std::vector<int> read;
  // A read of file `number` that holds until the share answers.
  const auto file = [&](int number) {
    return [&, number] {
      {
        const std::lock_guard lock(reading);
        read.push_back(number);
      }
      began.release();
      answered.acquire();
      return number;
    };
  };
  std::vector<std::shared_ptr<Outcome<std::optional<int>>>> reads;
  for (int number = 0; number < SourceReads::kReadsAtOnce; ++number)
    reads.push_back(start(source->read(file(number))));
  ASSERT_TRUE(began.tryAcquire(SourceReads::kReadsAtOnce, kEventWaitCapMs));
  const auto givenUp = start(source->read(file(-1), [] { return false; }));
  const int later = SourceReads::kReadsAtOnce;
  reads.push_back(start(source->read(file(later))));
  EXPECT_EQ(source->reading(), SourceReads::kReadsAtOnce);
  EXPECT_EQ(source->waiting(), 2);

  answered.release();
  ASSERT_TRUE(QTest::qWaitFor([&began] { return began.tryAcquire(); }, kEventWaitCapMs));
  ASSERT_TRUE(givenUp->finished);
  EXPECT_FALSE(givenUp->value.value_or(std::nullopt)) << "a read given up brought something";
  answered.release(SourceReads::kReadsAtOnce);
  for (const auto& outcome : reads) QTRY_VERIFY_WITH_TIMEOUT(outcome->finished, kEventWaitCapMs);
  EXPECT_EQ(read.back(), later);
  EXPECT_EQ(read.size(), reads.size()) << "the read given up was read";
  EXPECT_EQ(source->reading(), 0);
  EXPECT_EQ(source->waiting(), 0);
}

// Reads that do not answer (a share that stopped) give their turns on once they have waited a
// while, each said stalled once, and the source's next reads begin meanwhile; a read that
// answers in time is never said stalled. When the stalled reads answer at last they give back
// nothing they no longer hold: the source's turns, and the pool's threads, are as before.
TEST(SourceReads, AReadThatDoesNotAnswerGivesItsTurnOnAndTheNextReadsBegin) {
  VirtualClock clock;
  const std::shared_ptr<SourceReads> source = SourceReads::make(clock);
  const int poolThreads = userFileReadPool().activeThreadCount();
  QSemaphore began;
  QSemaphore shareAnswers;
  QSemaphore localAnswers;
  // A read of the share, held until it answers, or of a local file.
  const auto fromShare = [&] {
    began.release();
    shareAnswers.acquire();
    return true;
  };
  const auto local = [&] {
    began.release();
    localAnswers.acquire();
    return true;
  };
  int saidStalled = 0;
  const auto stalled = [&saidStalled] { ++saidStalled; };
  std::vector<std::shared_ptr<Outcome<std::optional<bool>>>> reads;
  for (int held = 0; held < SourceReads::kReadsAtOnce; ++held)
    reads.push_back(start(source->read(fromShare, {}, stalled)));
  ASSERT_TRUE(began.tryAcquire(SourceReads::kReadsAtOnce, kEventWaitCapMs));
  const auto next = start(source->read(local, {}, stalled));
  EXPECT_EQ(source->waiting(), 1);

  clock.advance(SourceReads::kStalledAfter - std::chrono::milliseconds(1));
  EXPECT_EQ(saidStalled, 0) << "said stalled before it had its time";
  EXPECT_EQ(source->waiting(), 1);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(saidStalled, SourceReads::kReadsAtOnce);
  EXPECT_EQ(source->stalled(), SourceReads::kReadsAtOnce);
  ASSERT_TRUE(began.tryAcquire(1, kEventWaitCapMs)) << "the next read waits for the share";
  EXPECT_EQ(source->reading(), 1);
  localAnswers.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return next->finished; }, kEventWaitCapMs));
  clock.advance(SourceReads::kStalledAfter);
  EXPECT_EQ(saidStalled, SourceReads::kReadsAtOnce) << "a read that answered was said stalled";

  shareAnswers.release(SourceReads::kReadsAtOnce);
  for (const auto& read : reads)
    ASSERT_TRUE(QTest::qWaitFor([&read] { return read->finished; }, kEventWaitCapMs));
  EXPECT_EQ(source->reading(), 0);
  EXPECT_EQ(source->stalled(), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [poolThreads] { return userFileReadPool().activeThreadCount() == poolThreads; },
      kEventWaitCapMs))
      << "the pool counts " << userFileReadPool().activeThreadCount() << " threads, not "
      << poolThreads;
}

}  // namespace
}  // namespace glimra::testing
