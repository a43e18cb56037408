/*
 * Checks how the client judges whether the printer can take a job, against a scripted printer on a
 * virtual clock. One path waits, polling until the printer has been ready twice in a row, and the
 * other asks once and reports alerts as events. The fixture connects first, then sets the
 * printer's replies, then runs the client call to its end.
 */
#include "printer/client_scenario.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

class Readiness : public ClientScenario {
 protected:
  Outcome<void> waitForNextJob(std::vector<PrinterFrame> frames, int maxAttempts = 0,
                               bool indefinitely = true) {
    connect(false);
    printer->script(std::move(frames));
    printer->startScript();
    return runInVirtualTime(clock, client->waitUntilReadyForNextJob(maxAttempts, indefinitely, 2s));
  }
  Outcome<void> check(PrinterFrame standing) {
    connect(false);
    // Drops whatever earlier steps recorded, so that summary() shows just the events of the check.
    events.clear();
    printer->standing = std::move(standing);
    return runInVirtualTime(clock, client->checkReadiness(recorder()));
  }
  int statusQueries() const {
    const auto sent = printer->methods();
    return static_cast<int>(std::count(sent.begin(), sent.end(), "get-prop"));
  }
};

TEST_F(Readiness, NextJobWaitsForTwoIdlePollsInARow) {
  const auto idle = PrinterFrame::idle();
  // The busy poll throws away the first idle one, so four queries are needed; a timed-out query
  // below does the same.
  EXPECT_FALSE(waitForNextJob({idle, PrinterFrame::busy(3019), idle, idle}).error);
  EXPECT_EQ(statusQueries(), 4);
  EXPECT_FALSE(waitForNextJob({idle, PrinterFrame::statusTimeout(), idle, idle}).error);
  EXPECT_EQ(statusQueries(), 4);
  // A sleeping printer wakes for a job.
  EXPECT_FALSE(waitForNextJob({PrinterFrame::asleep(), PrinterFrame::asleep()}).error);
  EXPECT_EQ(statusQueries(), 2);
}

// Even a wait without an attempt limit ends on an error state, and the fault text becomes its
// error.
TEST_F(Readiness, NextJobWaitFailsOnTheErrorStateSoTheQueueLogsIt) {
  const auto outcome = waitForNextJob({PrinterFrame::idle(), PrinterFrame::error(6000)});
  EXPECT_EQ(outcome.error,
            "Unexpected printer response: Printer entered a hardware error state - power off the "
            "printer and clear any jammed paper or ribbon before retrying.");
}

TEST_F(Readiness, BoundedWaitGivesUpWithTheLastReason) {
  connect(false);
  printer->standing = PrinterFrame::busy(3019);
  const auto outcome = runInVirtualTime(clock, client->waitUntilReadyForNextJob(3, false, 2s));
  EXPECT_EQ(outcome.error,
            "Unexpected printer response: Printer was not ready for the next queued job after "
            "waiting. Printer did not report ready before the next queued job could start.");
  EXPECT_EQ(statusQueries(), 3);
  // With no attempts and no unlimited waiting the call fails without asking the printer, so the
  // count stays at 3.
  const auto none = runInVirtualTime(clock, client->waitUntilReadyForNextJob(0, false, 2s));
  EXPECT_TRUE(none.error);
  EXPECT_EQ(statusQueries(), 3);
}

TEST_F(Readiness, CancelEndsTheWait) {
  connect(false);
  printer->standing = PrinterFrame::busy(3019);
  auto task = client->waitUntilReadyForNextJob(0, true, 2s);
  // Moves past the 2 s given to the wait, so the cancel meets one already under way. The printer
  // stays busy, so nothing else would end it.
  clock.advance(3s);
  client->cancel();
  EXPECT_EQ(runInVirtualTime(clock, std::move(task)).error, "Print job canceled.");
}

TEST_F(Readiness, OneShotCheck) {
  struct Case {
    PrinterFrame standing;
    std::optional<std::string> error;
    std::vector<std::string> events;
  };
  const std::string jam =
      "Paper jam in the feed path - power off the printer and clear the jam before retrying.";
  const std::string paper = "Paper is empty - load a new sheet and wait for the printer to resume.";
  // Ready states and a busy printer record no events. With a known alert the raw line is logged
  // first and the error holds the alert texts; 9999 has no text and shows in the log alone. With
  // no known alert there is no log event and the raw line goes into the error itself.
  const std::vector<Case> cases{
      {PrinterFrame::idle(), {}, {}},
      {PrinterFrame::asleep(), {}, {}},
      {PrinterFrame{json::Value(), "0", "", {}}, {}, {}},
      {PrinterFrame::busy(3019),
       "Unexpected printer response: Printer is busy. Wait for the current job to finish or "
       "cancel it before starting a new job.",
       {}},
      // An error state sent as a number with blanks is still the error state.
      {PrinterFrame{" 60", 3017, "5001:9999", {}},
       "Unexpected printer response: " + paper,
       {"log: Printer alert raw: state=60 sub=3017 alerts=5001:9999 codes=[5001, 9999]",
        "error: " + paper}},
      {PrinterFrame::error(3017, "5001:5403"),
       "Unexpected printer response: " + paper + " " + jam,
       {"log: Printer alert raw: state=60 sub=3017 alerts=5001:5403 codes=[5001, 5403]",
        "error: " + paper + " " + jam}},
      {PrinterFrame::error(3017, "::0"),
       "Unexpected printer response: Printer is in an error state (Printer alert raw: state=60 "
       "sub=3017 alerts=::0 codes=[]). Power off and on, then retry.",
       {"error: Printer is in an error state (Printer alert raw: state=60 sub=3017 alerts=::0 "
        "codes=[]). Power off and on, then retry."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.standing).error, c.error) << c.standing.state.dump();
    EXPECT_EQ(summary(), c.events) << c.standing.state.dump();
  }
}

}  // namespace
}  // namespace glimra::testing
