#include <gtest/gtest.h>

#include <optional>

#include <QSignalSpy>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/termination_signals.h"
#include "support/event_wait.h"

namespace glimra {
namespace {

// The handler is caught once and reported on the event loop; a second signal of the same
// kind would end the process, so each kind is raised once, in a process of its own per test.
TEST(TerminationSignals, EachEndingSignalIsReportedOnTheEventLoop) {
  TerminationSignals watch;
  QSignalSpy spy(&watch, &TerminationSignals::terminationRequested);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    ASSERT_EQ(std::raise(number), 0);
    ASSERT_TRUE(spy.wait(testing::kEventWaitCapMs)) << "signal " << number << " was not reported";
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), number);
  }
}

TEST(TerminationSignals, ThePreviousHandlersComeBackWhenItGoes) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    TerminationSignals watch;
    struct sigaction during {};
    ::sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A main thread held up by long work never reads the request: the signal ends the process at
// the deadline, as it would have without the handler.
TEST(TerminationSignalsDeathTest, ASignalTheEventLoopDoesNotTakeUpEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TerminationSignals watch(nullptr, std::chrono::milliseconds(100));
        std::raise(SIGTERM);
        // The cap: a process still here then was not ended.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// Work that holds the main thread up for a while (a large layout drawn, a busy machine) only
// delays the request: it is still carried out while the deadline has not passed.
TEST(TerminationSignalsDeathTest, ARequestTakenUpLateBeforeTheDeadlineIsCarriedOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TerminationSignals watch(nullptr, testing::kEventWaitCap);
        QSignalSpy spy(&watch, &TerminationSignals::terminationRequested);
        std::raise(SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::_Exit(spy.wait(testing::kEventWaitCapMs) ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// Taken up, the request is the application's to carry out; one that does not end in time (a
// save stuck on a hung disk, a question nobody answers) is ended at the deadline. The
// application's objects wait for their work after the watch has gone: held, the deadline keeps
// until the process ends.
TEST(TerminationSignalsDeathTest, ARequestTakenUpEndsTheProcessAtTheDeadline) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool watchGoneFirst : {false, true}) {
    SCOPED_TRACE(watchGoneFirst ? "the watch gone first" : "the watch still there");
    EXPECT_EXIT(
        {
          std::optional<TerminationSignals> watch(std::in_place, nullptr,
                                                  std::chrono::milliseconds(100));
          if (watchGoneFirst) watch->holdDeadlineUntilTheProcessEnds();
          QSignalSpy spy(&*watch, &TerminationSignals::terminationRequested);
          std::raise(SIGTERM);
          if (!spy.wait(testing::kEventWaitCapMs)) std::_Exit(2);
          if (watchGoneFirst) watch.reset();
          std::this_thread::sleep_for(std::chrono::seconds(60));
          std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
  }
}

}  // namespace
}  // namespace glimra
