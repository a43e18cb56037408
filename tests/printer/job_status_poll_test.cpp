/*
 * Plays scripted status frames to the client's job poll in virtual time and checks how the poll
 * ends and which events it leaves. The poll helper makes a new printer and client, loads the
 * script, starts it and follows job 42. Tests that need a hook, a special reply or a cancel in
 * between take the same steps by hand. Events gather across polls within a test, so a test that
 * must judge one poll alone clears them first or looks at the last event.
 */
#include "printer/client_scenario.h"

namespace glimra::testing {
namespace {

using json::Value;

// Polls job 42 of a printer that plays `frames` from the start.
class JobStatusPolling : public ClientScenario {
 protected:
  Outcome<std::string> poll(std::vector<PrinterFrame> frames, std::int64_t copies = 1) {
    // A new printer and client for each call, so that neither a used-up script nor an earlier
    // cancel reaches the next poll.
    connect(true);
    printer->script(std::move(frames));
    printer->startScript();
    return runInVirtualTime(clock, client->pollJobStatus(42, copies, recorder()));
  }
};

TEST_F(JobStatusPolling, PausesForTheUserAndResumes) {
  const auto outcome = poll({PrinterFrame::busy(3018), PrinterFrame::paused("5001:5506"),
                             PrinterFrame::paused("5001:5506"), PrinterFrame::busy(3019),
                             PrinterFrame::busy(3019, jobRecord(9))});
  EXPECT_EQ(outcome.value, "42");
  const std::string paper = "Paper is empty - load a new sheet and wait for the printer to resume.";
  const std::string cover = "Printer cover is open - close it and wait for the printer to resume.";
  const std::string raw =
      "Printer alert raw: state=40 sub=3017 alerts=5001:5506 codes=[5001, 5506]";
  // Both alerts are joined into one action event, and the second paused frame, with the same
  // alerts, adds no other.
  EXPECT_EQ(messages("action"), std::vector<std::string>{paper + " " + cover});
  const auto logs = messages("log");
  const auto at = std::find(logs.begin(), logs.end(), raw);
  ASSERT_NE(at, logs.end());
  // The second paused cycle repeats only the raw line.
  EXPECT_EQ(std::vector<std::string>(at, at + 6),
            (std::vector<std::string>{raw, "ACTION REQUIRED: " + paper, "ACTION REQUIRED: " + cover,
                                      "ACTION REQUIRED: " + paper + " " + cover, raw,
                                      "Printer alert cleared; resuming status polling."}));
  // No job record is asked for while paused.
  const auto sent = printer->methods();
  // Five frames less the two paused ones leave three requests.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "get-job-info"), 3);
}

TEST_F(JobStatusPolling, EndsOnThirdMissedStatusReplyEvenWhilePaused) {
  // With the paused frame placed before the three misses the poll must end in the same way, so a
  // pause does not hold back the count of missed replies.
  for (const bool paused : {false, true}) {
    events.clear();
    std::vector<PrinterFrame> frames{PrinterFrame::busy(3018)};
    if (paused) frames.push_back(PrinterFrame::paused("5001"));
    for (int i = 0; i < 3; ++i) frames.push_back(PrinterFrame::statusTimeout());
    const auto outcome = poll(frames);
    EXPECT_EQ(outcome.error, "Printer stopped responding - power-cycle and retry.") << paused;
  }
  // Two misses are passed over, and the count starts again after an answer.
  const auto outcome =
      poll({PrinterFrame::statusTimeout(), PrinterFrame::statusTimeout(), PrinterFrame::busy(3018),
            PrinterFrame::statusTimeout(), PrinterFrame::statusTimeout(),
            PrinterFrame::busy(3019, jobRecord(9))});
  // There are four misses in all but no more than two in a row, so the limit of three is not
  // reached and the record with state 9 ends the job as done.
  EXPECT_EQ(outcome.value, "42");
}

TEST_F(JobStatusPolling, PrinterSideCancelAndAbort) {
  // Sub-state 3006 only announces the cancel: with a record still at state 3 the poll goes on, and
  // state 8 ends it. Each of the two frames reports the phase, hence the count of 2 below.
  const auto cancelled = poll({PrinterFrame::busy(3019), PrinterFrame::busy(3006, jobRecord(3)),
                               PrinterFrame::busy(3006, jobRecord(8))});
  EXPECT_EQ(cancelled.error, "Print job canceled.");
  EXPECT_EQ(
      std::count(events.begin(), events.end(),
                 SidecarCLIEvent{"phase", "print", std::nullopt, "Cancelling...", std::nullopt}),
      2);
  EXPECT_TRUE(logged("STATUS [print]: Cancelling..."));
  EXPECT_EQ(events.back(), SidecarCLIEvent::log("Job cancelled by printer.", "42"));

  // State 7 alone does not decide the outcome. With sub-state 7000 it counts as a cancel, while
  // with 5000, in the next test, it is a failure with its own text.
  const auto aborted = poll({PrinterFrame::busy(3019, jobRecord(7, 7000))});
  EXPECT_EQ(aborted.error, "Print job canceled.");
  EXPECT_EQ(events.back(), SidecarCLIEvent::log("Job aborted by printer.", "42"));
}

TEST_F(JobStatusPolling, IdleAfterBusyAsksTheJobRecordBeforeCallingItDone) {
  // The printer fell idle because it cancelled, failed or dropped the job's transfer.
  struct Case {
    Value record;
    std::string error;
  };
  const std::vector<Case> cases{
      {jobRecord(8), "Print job canceled."},
      {jobRecord(7, 5000),
       "Unexpected printer response: Job failed (state=7, sub=5000) - Printer mechanism jam or "
       "internal fault - power off the printer and clear any jammed paper or ribbon before "
       "retrying."},
      {jobRecord(3, 0, {{"transfer-status", "3"}}),
       "Unexpected printer response: Job transfer failed \u2014 transfer failed (status=3)"},
  };
  // The first idle frame does not end the job. On the second the poll asks for the job record, and
  // what that says decides the error, although the printer's own status is plain idle in all three
  // cases.
  for (const auto& c : cases) {
    const auto outcome = poll({PrinterFrame::busy(3019, jobRecord(3)), PrinterFrame::idle(),
                               PrinterFrame{"20", "2000", "::0", c.record}});
    EXPECT_EQ(outcome.error, c.error) << c.record.dump();
  }
  // The same frames with a record at state 0, which reports neither a cancel nor a failure, so the
  // idle printer counts as done.
  const auto done = poll({PrinterFrame::busy(3019, jobRecord(3)), PrinterFrame::idle(),
                          PrinterFrame{"20", "2000", "::0", jobRecord(0)}});
  EXPECT_EQ(done.value, "42");
  EXPECT_TRUE(logged("Job complete for job-id=42"));
}

TEST_F(JobStatusPolling, ACancelWhileTheDoneCheckWaitsForTheJobRecordEndsTheJobCanceled) {
  // The steps of poll() are taken by hand because the hook below must sit on the printer in use,
  // and poll() would replace it.
  connect(true);
  printer->script({PrinterFrame::busy(3019, jobRecord(3)), PrinterFrame::idle(),
                   PrinterFrame{"20", "2000", "::0", jobRecord(0)}});
  printer->startScript();
  int records = 0;
  printer->onCommand = [this, &records](const FakePrinter::Command& command) {
    // The second record is the one the done check asks for.
    if (command.method == "get-job-info" && ++records == 2) client->cancel();
  };
  const auto outcome = runInVirtualTime(clock, client->pollJobStatus(42, 1, recorder()));
  EXPECT_EQ(outcome.error, "Print job canceled.");
  // The cancel came with the second request, and no further record was asked for after it.
  EXPECT_EQ(records, 2);
  // The record itself would have let the job end as done, as in the test before; the cancel must
  // win over it.
  EXPECT_TRUE(messages("done").empty());
  EXPECT_FALSE(logged("Job complete for job-id=42"));
}

TEST_F(JobStatusPolling, IdleCountStartsAgainAfterAnyOtherState) {
  // The idle count runs 1, back to 0 at the asleep frame, 1, back to 0 at the busy one, then 1 and
  // 2. If sleep did not reset it, the poll would end on the fourth frame, after 4 queries.
  const auto outcome =
      poll({PrinterFrame::busy(3019, jobRecord(3)), PrinterFrame::idle(), PrinterFrame::asleep(),
            PrinterFrame::idle(), PrinterFrame::busy(3019, jobRecord(3)), PrinterFrame::idle(),
            PrinterFrame::idle()});
  EXPECT_EQ(outcome.value, "42");
  // Done only on the last frame: 7 status queries.
  const auto sent = printer->methods();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "get-prop"), 7);
}

TEST_F(JobStatusPolling, ReadsStatesSentAsNumbersOrText) {
  // The first frame sends state and sub-state as numbers and the alerts as an array; the second
  // sends text, with spaces around the 40. Both must be read as the same busy state for the poll
  // to reach the record with state 9.
  const auto outcome = poll(
      {PrinterFrame{40, 3019, Value::array({0}), Value{{"job-state", "3"}}},
       PrinterFrame{" 40 ", "3030", "::0",
                    Value{{"job-state", "9"}, {"cutting-progress", "2"}, {"cut-contours", "2"}}}});
  EXPECT_EQ(outcome.value, "42");
  // This text belongs to 3019, which came as a number, so it shows that the numeric form was
  // understood and not just passed over.
  EXPECT_TRUE(logged("Printing Magenta..."));
}

TEST_F(JobStatusPolling, RepliesWithoutARecordLeadToRecovery) {
  connect(true);
  // A null, an empty array and a bare error code are all replies that arrived but hold no job
  // state. They must lead to the same end as a printer that has gone quiet.
  for (const Value& result : {Value(), Value::array(), Value{{"error-code", -1}}}) {
    // Without this, the recovery line logged for an earlier result would satisfy the check for a
    // later one.
    events.clear();
    const PrinterFrame frame{"20", "2000", "::0", result};
    const auto outcome = poll({frame});
    EXPECT_EQ(outcome.error, "Printer stopped responding - power-cycle and retry.")
        << result.dump();
    EXPECT_TRUE(logged("get-job-id-list returned no active jobs while recovering job status."));
  }
}

TEST_F(JobStatusPolling, RecoveryFollowsTheJobThePrinterNowLists) {
  connect(true);
  // Three record timeouts while idle bring the poll to ask for the list of jobs; the fourth frame
  // then answers for the job found there.
  printer->script({PrinterFrame::idle().withJobInfoFault(Fault::timeout),
                   PrinterFrame::idle().withJobInfoFault(Fault::timeout),
                   PrinterFrame::idle().withJobInfoFault(Fault::timeout),
                   PrinterFrame::busy(3019, jobRecord(9))});
  printer->startScript();
  // The 0 in the list is passed over as no job, and 43 is taken.
  printer->jobIDListReply = {{"result", {{"job-id-list", {0, 43}}}}};
  const auto outcome = runInVirtualTime(clock, client->pollJobStatus(42, 1, recorder()));
  // The poll returns the id it ended with, not the 42 it was given, so a caller must go by the
  // returned value.
  EXPECT_EQ(outcome.value, "43");
  EXPECT_TRUE(logged(
      "Recovered active printer job-id=43 from get-job-id-list; replacing stale job-id=42."));
  // The last command shows that later record requests really carry the new id, not just the log
  // line.
  EXPECT_EQ(printer->commands().back().params, (Value{{"job-id", 43}}));
  EXPECT_EQ(events.back().jobID, "43");
}

TEST_F(JobStatusPolling, JobRecordTimeoutsWhileBusyNeverEndThePoll) {
  std::vector<PrinterFrame> frames;
  // Five misses are more than the three that start recovery while idle in the test above, so a
  // count that took in busy misses would show here.
  for (int i = 0; i < 5; ++i)
    frames.push_back(PrinterFrame::busy(3019).withJobInfoFault(Fault::timeout));
  // After the busy misses, one miss while idle does not start recovery at once.
  frames.push_back(PrinterFrame::idle().withJobInfoFault(Fault::timeout));
  frames.push_back(PrinterFrame::busy(3019, jobRecord(9)));
  const auto outcome = poll(frames);
  EXPECT_EQ(outcome.value, "42");
  const auto sent = printer->methods();
  // Asking for the job list is the sign of recovery, so none may have been sent.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "get-job-id-list"), 0);
}

TEST_F(JobStatusPolling, FailsWhenThePrinterEntersItsErrorState) {
  const auto outcome = poll({PrinterFrame::busy(3019), PrinterFrame::error(3019, "8403")});
  const std::string text =
      "Cutter found media in the path during initialization - remove the media and retry.";
  // The thrown error carries a prefix, while the error event and the log line hold the alert's
  // text without it.
  EXPECT_EQ(outcome.error, "Unexpected printer response: " + text);
  EXPECT_EQ(messages("error"), std::vector<std::string>{text});
  EXPECT_TRUE(logged("ERROR: " + text));
}

TEST_F(JobStatusPolling, ProgressNeverGoesBackAndCopiesShareTheSpan) {
  // The sub-state goes from 3021 back to 3018 and 3014 while the page moves from copy 1 to copy 2.
  // Progress worked out from the sub-state alone would fall here.
  const auto outcome =
      poll({PrinterFrame::busy(3021, jobRecord(3, 3021, {{"printing-page-number", "1/2"}})),
            PrinterFrame::busy(3018, jobRecord(3, 3018, {{"printing-page-number", "2/2"}})),
            PrinterFrame::busy(3014, jobRecord(3, 3014, {{"printing-page-number", "2/2"}})),
            PrinterFrame::busy(3030, jobRecord(9))},
           2);
  EXPECT_EQ(outcome.value, "42");
  double last = 0;
  for (const auto& e : events) {
    // Events without a progress value say nothing about the order and are left out; equal values
    // in a row are allowed.
    if (e.event != "phase" || !e.progress) continue;
    EXPECT_GE(*e.progress, last) << *e.message;
    last = *e.progress;
  }
  EXPECT_TRUE(logged("Copy 2/2: Printing Yellow..."));
}

TEST_F(JobStatusPolling, CopyNumbersCountFromOneWhicheverFormThePrinterUses) {
  const auto page = [](Value number) {
    return PrinterFrame::busy(3019, jobRecord(3, 3019, {{"printing-page-number", number}}));
  };
  // Copies 1 and 2 each come as a bare number and as a text with the total. A 7 lies beyond the
  // two copies of the job and must not bring up a copy of that number.
  const auto outcome = poll({page(1), page("1/2"), page(2), page("2/2"), page(7), page("7/2"),
                             PrinterFrame::busy(3030, jobRecord(9))},
                            2);
  EXPECT_EQ(outcome.value, "42");
  std::vector<std::string> shown;  // each change of the copy the job shows
  for (const auto& e : events) {
    if (e.event != "phase" || !e.message || !e.message->starts_with("Copy ")) continue;
    // Cuts the message at its colon, so that Copy 2/2: Printing Yellow... becomes Copy 2/2 and a
    // change of phase within a copy does not count.
    const std::string copy = e.message->substr(0, e.message->find(':'));
    // Only repeats in a row are dropped, so a fall back from copy 2 to copy 1 would add a third
    // entry and fail the test.
    if (shown.empty() || shown.back() != copy) shown.push_back(copy);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Copy 1/2", "Copy 2/2"}));
}

TEST_F(JobStatusPolling, CancelledClientStopsAtTheNextCheck) {
  connect(true);
  printer->script({PrinterFrame::busy(3019)});
  printer->startScript();
  // A QCoro task starts running as soon as it is made, so the poll is already under way and
  // suspended in a wait when the clock is moved and the cancel comes.
  auto task = client->pollJobStatus(42, 1, recorder());
  clock.advance(std::chrono::milliseconds(1500));
  client->cancel();
  // The cancel does not by itself finish the task here; the clock is driven on until the poll
  // ends.
  const auto outcome = runInVirtualTime(clock, std::move(task));
  EXPECT_EQ(outcome.error, "Print job canceled.");
  // A cancel from the client's side ends the poll through its error alone, with no done, error or
  // action event.
  for (const auto& e : events) EXPECT_TRUE(e.event == "log" || e.event == "phase");
}

}  // namespace
}  // namespace glimra::testing
