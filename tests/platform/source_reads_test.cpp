#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTest>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/source_reads.h"
#include "support/event_wait.h"
#include "support/virtual_time_runner.h"

namespace glimra::testing {
namespace {

// A source reads a few files at once, the others in the order they asked. A read whose work
// was given up by its turn reads nothing and hands its turn straight on: a drop stopped while
// its reads wait behind a stalled share leaves the source no turn short once the share answers.
TEST(SourceReads, ReadsAFewAtOnceInTurnAndAReadGivenUpHandsItsTurnOn) {
  const std::shared_ptr<SourceReads> source = SourceReads::make();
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

}  // namespace
}  // namespace glimra::testing
