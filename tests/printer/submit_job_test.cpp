/*
 * Runs whole print jobs through the client against a scripted fake printer and checks the outcome,
 * the events and the traffic on the link. A test first calls connect, with false for USB and true
 * for Bluetooth, then sets scripts, faults or hooks on the printer, and then submits a request,
 * whose first argument is true for printing without cutting. A job passes through a readiness
 * check, job creation, the uploads with a status heartbeat among them, and polling until
 * completion. Events pile up across submits, so tests that submit again clear them before checking
 * them.
 */
#include "printer/client_scenario.h"
#include "printer/print_transport_error.h"

namespace glimra::testing {
namespace {

using json::Value;

// Adds nothing to ClientScenario; the subclass gives these tests a suite name of their own.
class SubmitJob : public ClientScenario {};

TEST_F(SubmitJob, PrintAndCutOverUSB) {
  connect(false);
  printer->chunkSize = 1000;
  // The polling cycles after the uploads use up the scripted frames, one a cycle. Readiness and
  // the heartbeat also send get-prop but take no frame: the traffic expected below has 1 + 1 + 3 =
  // 5 get-prop calls for these three frames. The job record with state 9 ends the polling.
  printer->script({
      PrinterFrame::busy(3018, jobRecord(3, 3018)),
      PrinterFrame::busy(3030, jobRecord(3, 3030, {{"cutting-progress", 1}, {"cut-contours", 2}})),
      PrinterFrame::busy(3031, jobRecord(9)),
  });
  const auto outcome = submit(request(false));
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.error, std::nullopt);
  EXPECT_EQ(outcome.value, "42");
  // The transcript is compared in full, so order counts. The image moves progress from 0.25 to
  // 0.55 by the fraction sent: 3000 bytes in chunks of 1000 give 0.25 + 0.30 / 3 = 0.35, then 0.45
  // and 0.55. A phase event that repeats a percentage, such as the second 0.620, brings no second
  // STATUS line.
  EXPECT_EQ(summary(), (std::vector<std::string>{
                           "log: Encoding PLT cut path...",
                           "log: PLT encoded: 81 bytes",
                           "phase prepare 0.000: Preparing job...",
                           "log: STATUS [prepare] 0%: Preparing job...",
                           "log: Creating combo-job...",
                           "log: Job created (id: 42)",
                           "phase upload 0.050: Uploading...",
                           "log: STATUS [upload] 5%: Uploading...",
                           "log: Uploading PLT: 81 bytes",
                           "phase upload 0.250: Uploading cut path...",
                           "log: STATUS [upload] 25%: Uploading cut path...",
                           "log: Uploading JPG: 3000 bytes",
                           "phase upload 0.350: Uploading print image...",
                           "log: STATUS [upload] 35%: Uploading print image...",
                           "phase upload 0.450: Uploading print image...",
                           "log: STATUS [upload] 45%: Uploading print image...",
                           "phase upload 0.550: Uploading print image...",
                           "log: STATUS [upload] 55%: Uploading print image...",
                           "phase print 0.570: Printing...",
                           "log: STATUS [print] 57%: Printing...",
                           "log: Polling job status for job-id=42 #42",
                           "phase print 0.620: Printing Yellow...",
                           "log: STATUS [print] 62%: Printing Yellow...",
                           "phase print 0.620: Printing Yellow...",
                           "log: Cut tracking started from printer-sub-state=3030",
                           "phase cut 0.880: Cutting 1 of 2...",
                           "log: STATUS [cut] 88%: Cutting 1 of 2...",
                           "phase cut 0.880: Cutting 1 of 2...",
                           "phase done 1.000: Complete",
                           "log: STATUS [done] 100%: Complete",
                           "log: Job reported complete via job-state=9 for job-id=42 #42",
                           "done done 1.000: Complete #42",
                       }));
  // Readiness, the job, one heartbeat during the uploads, then one cycle a second.
  EXPECT_EQ(printer->methods(), (std::vector<std::string>{
                                    "get-prop", "combo-job", "get-prop", "get-prop", "get-job-info",
                                    "get-prop", "get-job-info", "get-prop", "get-job-info"}));
  // Index 1 is the combo-job, since the readiness get-prop holds index 0. Over USB its envelope
  // must not carry the spec-type that marks the Bluetooth form.
  const auto& job = printer->commands()[1];
  EXPECT_FALSE(job.envelope.contains("spec-type"));
  EXPECT_EQ(job.params[0]["params"]["media-size"], 5013);
  EXPECT_EQ(job.params[1]["params"]["file-size"], 81);
  ASSERT_EQ(printer->uploads().size(), 2u);
  // The text is 81 characters long, matching the file-size sent with the job. The path starts at
  // 4064,1524 and its four D moves lead back there, around a square with sides of 1016.
  EXPECT_EQ(printer->uploads()[0].data,
            "IN VER0.1.0 KP42 U4064,1524 D4064,2540 D3048,2540 D3048,1524 D4064,1524 U6476,0 @");
  EXPECT_EQ(printer->uploads()[1].data, QByteArray(3000, 'J'));
  EXPECT_EQ(printer->uploads()[1].jobID, 42u);
  EXPECT_EQ(client->activeJobID(), std::nullopt);
}

// Printing alone over Bluetooth uses print_job and needs a confirm_job after the upload. One idle
// reading is not enough to end the job: the polling takes three get-prop calls, one busy and two
// idle, although the script lists idle once.
TEST_F(SubmitJob, PrintOnlyOverBluetoothConfirmsAndEndsAfterTwoIdleCycles) {
  connect(true);
  printer->script({PrinterFrame::busy(3019), PrinterFrame::idle()});
  const auto outcome = submit(request(true));
  EXPECT_EQ(outcome.value, "42");
  EXPECT_EQ(printer->methods(), (std::vector<std::string>{"get-prop", "print_job", "get-prop",
                                                          "confirm_job", "get-prop", "get-job-info",
                                                          "get-prop", "get-prop", "get-job-info"}));
  // print_job spells its keys with underscores, where combo-job has media-size.
  EXPECT_EQ(printer->commands()[1].params["media_size"], 5012);
  // confirm_job takes the ID as a bare number in an array, while cancel-job sends it under job-id.
  EXPECT_EQ(printer->commands()[3].params, Value::array({42}));
  const auto logs = messages("log");
  EXPECT_EQ(logs.at(1), "Creating print_job...");
  EXPECT_EQ(logs.back(), "Job complete for job-id=42");
  EXPECT_EQ(events.back(), (SidecarCLIEvent{"done", "done", 1.0, "Complete", "42"}));
}

// A combined job remains a combo-job over Bluetooth. The dialect shows in spec-type, which is 1 on
// the envelope and 0 on the second entry of params.
TEST_F(SubmitJob, CombinedRequestOverBluetoothMarksItsDialect) {
  connect(true);
  printer->script({PrinterFrame::busy(3030, jobRecord(9))});
  EXPECT_EQ(submit(request(false)).value, "42");
  const auto& job = printer->commands()[1];
  EXPECT_EQ(job.method, "combo-job");
  EXPECT_EQ(job.envelope["spec-type"], 1);
  EXPECT_EQ(job.envelope["params"][1]["spec-type"], 0);
}

// Payload errors have to surface before the readiness check, so that no command is sent and no
// event is raised. The size limit is inclusive: 1048577 bytes, one more than 1 MiB, is the
// smallest size refused.
TEST_F(SubmitJob, ChecksThePrintImageBeforeAnything) {
  struct Case {
    qsizetype jpegBytes;
    bool dropJPEG;
    bool dropSVG;
    std::string error;
  };
  const std::vector<Case> cases{
      {1048577, false, false,
       "Rendered JPG exceeds 1 MiB (1048577 bytes) \u2014 reduce sticker count or sheet size."},
      {100, true, false, "Missing rendered JPG payload."},
      {100, false, true, "Missing cut SVG payload."},
  };
  for (const auto& c : cases) {
    // Connecting again for each case starts from an unused printer, so the empty command list
    // speaks for this case alone.
    connect(false);
    events.clear();
    auto job = request(false, c.jpegBytes);
    if (c.dropJPEG) job.renderedJPGBase64.reset();
    if (c.dropSVG) job.cutSVGBase64.reset();
    EXPECT_EQ(submit(job).error, c.error);
    EXPECT_TRUE(printer->commands().empty());
    EXPECT_TRUE(events.empty());
  }
  connect(false);
  auto badSVG = request(false);
  // A cut payload that is present but cannot be decoded fails in the PLT encoding, with a
  // different message from that for an absent one.
  badSVG.cutSVGBase64 = "not base64!";
  EXPECT_EQ(submit(badSVG).error, "PLT encode: cut SVG base64 decode failed");
  auto lineBreak = request(true);
  // Decoding is strict: the line break alone spoils the text, and an image that cannot be decoded
  // is reported just like an absent one.
  lineBreak.renderedJPGBase64 = "SkpK\nSkpK";
  EXPECT_EQ(submit(lineBreak).error, "Missing rendered JPG payload.");
}

TEST_F(SubmitJob, TakesAPrintImageOfExactlyOneMebibyte) {
  connect(false);
  printer->script({PrinterFrame::busy(3019, jobRecord(9))});
  const auto outcome = submit(request(true, 1048576));
  EXPECT_EQ(outcome.value, "42");
  EXPECT_EQ(printer->uploads().at(0).data.size(), 1048576);
  // No chunk size is set in this test, so the fake printer's default applies: 1048576 / 16 = 65536
  // bytes a chunk.
  EXPECT_EQ(printer->uploads().at(0).chunks, 16);
}

TEST_F(SubmitJob, ReportsARejectedJobInThePrintersWords) {
  connect(false);
  // This reply has no job ID either, but the error code decides the message: the outcome names the
  // code and tells the user what to do.
  printer->jobReply = {{"result", {{"error-code", 8006}}}};
  const auto outcome = submit(request(false));
  EXPECT_EQ(outcome.error,
            "Printer rejected job (error-code=8006): Printer is still processing the previous job. "
            "Wait a few seconds for it to finish cancelling or resetting, then try again.");
  // A reply without an error code can still lack the ID. The uploads need that ID, so the job ends
  // here too. The last check covers both submits, as they share one printer.
  printer->jobReply = {{"result", {{"status", "ok"}}}};
  EXPECT_EQ(submit(request(true)).error,
            "Unexpected printer response: No job_id in print-job response");
  EXPECT_TRUE(printer->uploads().empty());
}

TEST_F(SubmitJob, TheHeartbeatStopsTheUploadOnlyWhereJobPollingWouldFailTheJob) {
  // Starts from a busy frame and overwrites state and alerts, so that a case can pair the two
  // freely.
  const auto reporting = [](const char* state, const char* alerts) {
    PrinterFrame frame = PrinterFrame::busy(3019);
    frame.state = state;
    frame.alerts = alerts;
    return frame;
  };
  struct Case {
    PrinterFrame duringUpload;
    // Absent when the upload must carry on and the job must complete.
    std::optional<std::string> failure;
  };
  const std::vector<Case> cases{
      {PrinterFrame::error(3019, "8302"),
       "Printer rejected the PLT cut data - simplify the cut path and retry."},
      {PrinterFrame::error(3019),
       "Printer reported an upload-time alert (Printer alert raw: state=60 sub=3019 alerts=::0 "
       "codes=[])."},
      // Polling only logs an alert that needs no action, and pauses for one that needs the
      // user until it is dealt with.
      {reporting("40", "5002"), std::nullopt},
      {reporting("20", "5002"), std::nullopt},
      {reporting("60", "5001"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duringUpload.state.dump() + " " + c.duringUpload.alerts.dump());
    connect(false);
    events.clear();
    // The frame becomes the standing status only when the job is created. Set any earlier, it
    // would already meet the readiness check; set here, the heartbeat during the upload is the
    // first to see it.
    printer->onCommand = [this, frame = c.duringUpload](const FakePrinter::Command& command) {
      if (command.method == "combo-job") printer->standing = frame;
    };
    printer->script({PrinterFrame::busy(3019, jobRecord(9))});
    const auto outcome = submit(request(false));
    if (c.failure) {
      // The outcome puts a prefix before the text, while the error event carries the text alone.
      EXPECT_EQ(outcome.error, "Unexpected printer response: " + *c.failure);
      EXPECT_EQ(messages("error"), std::vector<std::string>{*c.failure});
      EXPECT_EQ(printer->uploads().at(0).chunks, 1);
    } else {
      EXPECT_EQ(outcome.value, "42");
      EXPECT_TRUE(messages("error").empty());
    }
  }
}

TEST_F(SubmitJob, AFailedUploadFailsTheJobWithTheLinksMessageAndLeavesNothingRunning) {
  struct Case {
    int failingUpload;  // 0: the cut file (one chunk), 1: the print image (three chunks)
    int chunk;
    Fault fault;
    std::string error;
  };
  const std::string sendError = "Send error: fake link failure";
  const std::vector<Case> cases{
      {0, 1, Fault::sendFailed, sendError},
      {1, 1, Fault::sendFailed, sendError},
      {1, 3, Fault::timeout, "Printer stopped responding - power-cycle and retry."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failingUpload) + "/" + std::to_string(c.chunk));
    connect(false);
    printer->chunkSize = 1000;
    // Faults are used up one per upload, in order. Fault::none lets the cut file through, so the
    // next fault falls on the image.
    if (c.failingUpload == 1) printer->failUpload(Fault::none);
    printer->failUpload(c.fault, c.chunk);
    const auto outcome = submit(request(false));
    EXPECT_EQ(outcome.error, c.error);
    ASSERT_EQ(printer->uploads().size(), static_cast<std::size_t>(c.failingUpload) + 1);
    // Chunks are numbered from 1 and the failing one is not counted: a fault at chunk 3 leaves 2
    // delivered.
    EXPECT_EQ(printer->uploads().back().chunks, c.chunk - 1);
    EXPECT_FALSE(printer->uploads().back().complete);

    EXPECT_EQ(client->activeJobID(), std::nullopt);
    // A returned outcome alone would not show that the job has stopped, because a leftover timer
    // could still poll. Hence the check for timers, and a virtual minute during which the command
    // list must not grow.
    EXPECT_EQ(clock.pendingTimers(), 0U);
    const auto sent = printer->methods();
    clock.advance(std::chrono::minutes(1));
    EXPECT_EQ(printer->methods(), sent) << "nothing polls the printer after the failure";
  }
}

TEST_F(SubmitJob, HeartbeatRunsAtMostEveryFiveSecondsAcrossBothFiles) {
  connect(true);
  printer->chunkSize = 1000;
  printer->chunkDelay = std::chrono::seconds(1);
  // Queued faults are taken in order. This entry is spent on the readiness check; without it the
  // timeout would strike there and not in the heartbeat.
  printer->failNext("get-prop", Fault::none);     // readiness
  printer->failNext("get-prop", Fault::timeout);  // the first heartbeat
  printer->script({PrinterFrame::busy(3019, jobRecord(9))});
  const auto outcome = submit(request(false, 9000));
  EXPECT_EQ(outcome.value, "42");
  // 10 s of chunks after an 8 s timeout: heartbeats at the first report and 5 s apart after.
  int heartbeats = 0;
  // One chunk of cut file and nine of image give ten reports. The first comes at 1 s and its
  // heartbeat times out at 9 s; the others follow from 10 s to 18 s. Heartbeats therefore start at
  // 1, 10 and 15 s. Counted from the end of the timeout, the interval would allow just two.
  for (const auto& name : printer->methods()) heartbeats += name == "get-prop" ? 1 : 0;
  // One readiness check, three heartbeats and one polling cycle.
  EXPECT_EQ(heartbeats, 1 + 3 + 1);
  EXPECT_TRUE(logged("Upload status heartbeat timed out during PLT; continuing."));
}

TEST_F(SubmitJob, StatusLinesFollowWholePercents) {
  connect(false);
  printer->chunkSize = 1000;
  printer->script({PrinterFrame::busy(3019, jobRecord(9))});
  // 250 chunks of a 250 kB image: each report is an event, but a status line only per percent.
  EXPECT_EQ(submit(request(true, 250000)).value, "42");
  int images = 0;
  int lines = 0;
  for (const auto& e : events) {
    // The exact match counts the phase events, and the suffix match on the next line counts the
    // STATUS log lines, so no event is counted twice. Whole percents from 25 to 55 make 55 - 25 +
    // 1 = 31 lines.
    images += e.message == "Uploading print image..." ? 1 : 0;
    lines += e.message && e.message->ends_with("%: Uploading print image...") ? 1 : 0;
  }
  EXPECT_EQ(images, 250);
  EXPECT_EQ(lines, 31);  // 25% to 55%
}

TEST_F(SubmitJob, CancelDuringTheImageUploadStopsAtTheNextReport) {
  connect(false);
  printer->chunkSize = 1000;
  printer->onChunk = [this](double fraction) {
    // Two uploads on record mean that the image is being sent. Its 4000 bytes make four chunks, so
    // the fraction runs 0.25, 0.5, 0.75, and the third is the first above one half.
    if (printer->uploads().size() == 2 && fraction > 0.5) client->cancel();
  };
  const auto outcome = submit(request(false, 4000));
  EXPECT_EQ(outcome.error, "Print job canceled.");
  EXPECT_EQ(printer->uploads().at(1).chunks, 3);  // the report of the third chunk stops it
  EXPECT_FALSE(printer->uploads().at(1).complete);
  EXPECT_EQ(printer->methods().back(), "cancel-job");
  EXPECT_EQ(printer->commands().back().params, (Value{{"job-id", 42}}));
  EXPECT_EQ(client->activeJobID(), std::nullopt);
  client->cancel();  // a second cancel after the job sends nothing more
  EXPECT_EQ(printer->methods().back(), "cancel-job");
  const auto sent = printer->methods();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "cancel-job"), 1);

  // The next job on the same client starts afresh.
  events.clear();
  printer->onChunk = nullptr;
  printer->script({PrinterFrame::busy(3019, jobRecord(9))});
  // Submitted without a new connect, so a cancel request left over from the previous job would
  // show here as a canceled outcome.
  EXPECT_EQ(submit(request(true)).value, "42");
}

TEST_F(SubmitJob, CancelWhileTheJobIsCreatedDropsThePrintersNewJob) {
  connect(false);
  printer->onCommand = [this](const FakePrinter::Command& command) {
    // The cancel arrives while the printer is still handling the creation command, before the
    // client has the reply with the ID. The client must still take 42 from that reply and send
    // cancel-job for it, or the new job would stay on the printer.
    if (command.method == "combo-job") client->cancel();
  };
  const auto outcome = submit(request(false));
  EXPECT_EQ(outcome.error, "Print job canceled.");
  EXPECT_EQ(printer->methods(), (std::vector<std::string>{"get-prop", "combo-job", "cancel-job"}));
  EXPECT_EQ(printer->commands().back().params, (Value{{"job-id", 42}}));
  EXPECT_TRUE(printer->uploads().empty());
}

TEST_F(SubmitJob, ReadinessFailureEndsTheJobBeforeItIsCreated) {
  connect(false);
  printer->standing = PrinterFrame::busy(3019);
  // The 0 in the list is passed over, and 17 is taken as the job that keeps the printer busy.
  printer->jobIDListReply = {{"result", {{"job-id-list", {0, 17}}}}};
  const auto outcome = submit(request(false));
  EXPECT_EQ(outcome.error,
            "Unexpected printer response: Printer is busy with job-id=17. Wait for the current job "
            "to finish or cancel it before starting a new job.");
  EXPECT_EQ(printer->methods(),
            (std::vector<std::string>{"get-prop", "get-job-id-list", "get-job-info"}));
  // The event names the job that blocks the printer, since the refused request never got an ID of
  // its own.
  EXPECT_EQ(events.back().jobID, "17");
  EXPECT_TRUE(events.back().message->starts_with("Active printer job-info for job-id=17: {"));
}

}  // namespace
}  // namespace glimra::testing
