// The print queue's rules in the state and the dispatcher, without a printer.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"
#include "support/virtual_clock.h"

namespace glimra {
namespace {

using Status = PrintQueueStatus;
using Transport = DiscoveredDevice::Transport;

// The id doubles as the serial when none is given, so two plain records never share a serial.
// Passing one makes a second record of the same printer: usbPrinter("A2", "A") has its own id but
// the serial of usbPrinter("A").
DiscoveredDevice usbPrinter(const std::string& id, std::optional<std::string> serial = {}) {
  return {id, "RevOdu " + id, serial ? serial : std::optional(id), Transport::usb, id};
}

// Members are built from top to bottom, and the order matters: defaults needs the folder,
// knownPrinters needs defaults, state takes pointers to three members above it, and queue refers
// into state. GoogleTest builds a new fixture for each test, so a saved preference or a queued job
// does not carry over.
struct PrintQueueState : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  PrintQueue& queue = state.printQueue();
  // Both lists only record the ids given to the hooks. Nothing prints, so a job keeps its status
  // until the test or the queue changes it.
  std::vector<Uuid> handedOut;
  std::vector<Uuid> cancelHook;

  PrintQueueState() {
    // The tests enter no printer in the known printer store, so trusted-only mode is turned off
    // first.
    knownPrinters.setTrustedOnlyMode(false);
    queue.onQueuePrintJob = [this](Uuid id) { handedOut.push_back(id); };
    queue.onCancelPrintJob = [this](Uuid id) { cancelHook.push_back(id); };
  }

  // Puts a job straight into the list without enqueuePrintJob, so a test can start from any status
  // and progress. The list is copied, extended and set as a whole; the returned id is how the test
  // finds the job again.
  Uuid add(const DiscoveredDevice& printer, Status status = Status::queued, double progress = 0) {
    PrintQueueJob job;
    job.id = Uuid::random();
    job.printer = printer;
    job.status = status;
    job.progress = progress;
    auto jobs = queue.printQueue();
    jobs.push_back(job);
    queue.setPrintQueue(jobs);
    return job.id;
  }

  // Returns a reference to the job in the queue, so it shows later changes. Tests that compare
  // before and after take a copy first.
  const PrintQueueJob& job(const Uuid& id) const {
    for (const auto& j : queue.printQueue()) {
      if (j.id == id) return j;
    }
    // An unknown id ends the test with a failure instead of handing back some other job.
    throw std::runtime_error("no such job");
  }
};

TEST_F(PrintQueueState, ChoosesThePrinterByTheQueue) {
  const auto a = usbPrinter("A");
  const auto b = usbPrinter("B");
  const auto printerC = usbPrinter("C");
  struct Job {
    DiscoveredDevice printer;
    Status status;
    double progress;
  };
  struct Case {
    std::string name;
    std::vector<DiscoveredDevice> printers;
    std::optional<std::string> preferred;
    std::vector<Job> jobs;
    std::optional<std::string> chosen;
  };
  // The rows follow the order of the rules: an idle preferred printer, then the first idle one,
  // then the fewest unfinished jobs, then the running job that is furthest on, then list order.
  // With two jobs against one, B wins although A is at 0.9; with two each, 0.7 beats 0.2. In the
  // tie the preferred B is busy, so the preference no longer helps it. In the last row A2 shares
  // serial A with the queued job's printer, so both records count as busy and B is chosen.
  const std::vector<Case> cases{
      {"no printer", {}, "A", {}, std::nullopt},
      {"first when nothing is preferred", {a, b}, std::nullopt, {}, "A"},
      {"an unlisted preferred printer is ignored", {a, b}, "Z", {}, "A"},
      {"an idle preferred printer wins", {a, b}, "B", {{a, Status::queued, 0}}, "B"},
      {"a busy preferred printer loses to the first idle one",
       {a, b, printerC},
       "C",
       {{printerC, Status::running, 0.5}, {a, Status::queued, 0}},
       "B"},
      {"finished jobs do not count", {a, b}, "A", {{a, Status::done, 1}}, "A"},
      {"fewest unfinished jobs",
       {a, b},
       std::nullopt,
       {{a, Status::running, 0.9}, {a, Status::queued, 0}, {b, Status::running, 0.1}},
       "B"},
      {"equal counts: the further running job",
       {a, b},
       std::nullopt,
       {{a, Status::running, 0.2},
        {a, Status::queued, 0},
        {b, Status::running, 0.7},
        {b, Status::queued, 0}},
       "B"},
      {"a complete tie: the earlier printer",
       {a, b},
       "B",
       {{a, Status::running, 0.5}, {b, Status::running, 0.5}},
       "A"},
      {"one printer key, two records: counted together",
       {usbPrinter("A"), usbPrinter("A2", "A"), b},
       "A2",
       {{a, Status::queued, 0}},
       "B"},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so jobs of the previous row have to go before the next row is
    // set up.
    queue.setPrintQueue({});
    state.setDiscoveredPrinters(c.printers);
    state.setPreferredPrinterID(c.preferred);
    for (const Job& j : c.jobs) add(j.printer, j.status, j.progress);
    const auto chosen = queue.choosePrinterForNextJob();
    EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.chosen) << c.name;
  }
}

TEST_F(PrintQueueState, QueueingTakesTheSheetAndShowsTheJob) {
  queue.enqueuePrintJob();
  EXPECT_TRUE(queue.printQueue().empty()) << "no printer: nothing queued";
  EXPECT_FALSE(queue.showProgress());

  state.setDiscoveredPrinters({usbPrinter("A"), usbPrinter("B")});
  // Three placements, one hidden and one with quantity 5, give a stickerCount of 2 below: visible
  // placements are counted, not their quantities.
  std::vector<Placement> placements(3);
  placements[1].visible = false;
  placements[2].quantity = 5;
  state.setPlacements(placements);
  // Each pair is the copies asked for and the copies queued. The number is held between 1 and 99,
  // so 0 becomes 1, 150 becomes 99 and 3 stays.
  for (const auto& [copies, queued] : std::vector<std::pair<int, int>>{{0, 1}, {150, 99}, {3, 3}}) {
    auto settings = state.sheetSettings();
    settings.sheetCopies = copies;
    state.setSheetSettings(settings);
    // B is passed explicitly although A comes first in the list, so the choice by queue length
    // plays no part.
    queue.enqueuePrintJob(usbPrinter("B"));
    const PrintQueueJob& queuedJob = queue.printQueue().back();
    EXPECT_EQ(queuedJob.sheetCopies, queued);
    EXPECT_EQ(queuedJob.stickerCount, 2);
    EXPECT_TRUE(queuedJob.supportsCut);
    EXPECT_EQ(queuedJob.status, Status::queued);
    EXPECT_EQ(queue.visiblePrintJobID(), queuedJob.id);
    EXPECT_EQ(handedOut.back(), queuedJob.id);
  }
  EXPECT_TRUE(queue.showProgress());
  // Queueing for a given printer also makes it the preferred one, both in the state and in the
  // stored defaults.
  EXPECT_EQ(state.preferredPrinterID(), "B");
  EXPECT_EQ(defaults.text("preferredPrinterID"), "B");
}

TEST_F(PrintQueueState, FinishedJobsAreNeverChangedByACancel) {
  const auto printer = usbPrinter("A");
  // Each finished status is reached through the queue's own call for it, so the job carries the
  // message and events that call leaves behind.
  for (const Status finished : {Status::done, Status::error, Status::canceled}) {
    const Uuid id = add(printer, Status::running, 0.5);
    if (finished == Status::done) queue.completePrintJob(id, "7");
    if (finished == Status::error) queue.failPrintJob(id, std::string("Out of media"));
    if (finished == Status::canceled) queue.cancelPrintJob(id);
    // This must be a copy; a reference would change along with the job and the comparison below
    // would prove nothing.
    const PrintQueueJob ended = job(id);
    ASSERT_EQ(ended.status, finished);

    queue.cancelPrintJob(id);
    queue.markPrintJobCanceled(id);
    // The finished job has to be made visible first, otherwise cancelVisiblePrintJob would have no
    // job to act on. That call then closes the progress view but leaves the job's own message
    // showing.
    queue.showPrintJobProgress(id);
    queue.cancelVisiblePrintJob();
    EXPECT_EQ(job(id), ended) << static_cast<int>(finished);
    EXPECT_EQ(queue.jobStatusMessage(), ended.statusMessage);
    EXPECT_FALSE(queue.showProgress());
  }
  // Three calls match the three passes through cancelVisiblePrintJob. cancelPrintJob runs four
  // times in this test, so a hook call from it as well would raise the count.
  EXPECT_EQ(cancelHook.size(), 3U) << "the dispatcher still hears of every cancel";
}

TEST_F(PrintQueueState, CancelFailureAndCompletionUpdates) {
  const auto printer = usbPrinter("A");
  const Uuid id = add(printer);
  queue.showPrintJobProgress(id);
  queue.cancelVisiblePrintJob();
  EXPECT_EQ(cancelHook, std::vector<Uuid>{id});
  EXPECT_EQ(job(id).status, Status::canceled);
  // A canceled job ends in the error phase with full progress; only the status tells it apart from
  // a failed one.
  EXPECT_EQ(job(id).phase, JobPhase::error);
  EXPECT_EQ(job(id).progress, 1);
  EXPECT_TRUE(job(id).completedAt);
  EXPECT_EQ(queue.jobEvents().back().message, "Print job canceled");
  EXPECT_EQ(queue.jobEvents().back().tag, JobEvent::Tag::warn);

  const PrintQueueJob canceled = job(id);
  // A failure can arrive after the user has canceled, and it must not turn the canceled job into a
  // failed one.
  queue.failPrintJob(id, std::string("Print job canceled."));
  EXPECT_EQ(job(id), canceled) << "a failure after the cancel leaves it canceled";

  const Uuid plain = add(printer, Status::running);
  // With an empty second argument the job is still completed, but no event is added to it.
  queue.completePrintJob(plain, "");
  EXPECT_TRUE(job(plain).events.empty());
  EXPECT_EQ(job(plain).status, Status::done);
}

TEST_F(PrintQueueState, ANextJobIsHandedOutOnlyForAPrinterWithoutARunningJob) {
  const auto a = usbPrinter("A");
  const auto sameSerial = usbPrinter("A-other-id", "A");
  const auto b = usbPrinter("B");
  // The queue holds A running, then two jobs that wait for the same printer, the second through
  // its shared serial, and last a job for B. The dispatcher has to pass over both waiting jobs to
  // reach B.
  const Uuid running = add(a, Status::running);
  add(a);
  add(sameSerial);
  const Uuid other = add(b);
  queue.dispatchNextQueuedJob();
  EXPECT_EQ(handedOut, std::vector<Uuid>{other});

  handedOut.clear();
  queue.completePrintJob(running, "1");
  ASSERT_EQ(handedOut.size(), 1U) << "the end of a job hands out the next one";
  // The whole record is compared, and sameSerial has a different id, so this also shows that the
  // job queued earlier goes first.
  EXPECT_EQ(job(handedOut[0]).printer, a);

  handedOut.clear();
  queue.completePrintJob(running, "1");
  EXPECT_TRUE(handedOut.empty()) << "a job already finished hands out nothing again";
}

TEST_F(PrintQueueState, RemovingAndClearingTouchOnlyFinishedJobs) {
  const auto printer = usbPrinter("A");
  const Uuid queued = add(printer);
  const Uuid done = add(printer, Status::done);
  const Uuid failed = add(printer, Status::error);
  queue.removePrintJob(queued);
  EXPECT_EQ(queue.printQueue().size(), 3U);

  // The visible job is still queued, so clearing drops the two finished jobs and leaves the
  // progress view open.
  queue.showPrintJobProgress(queued);
  queue.clearFinishedPrintJobs();
  EXPECT_EQ(queue.printQueue().size(), 1U);
  EXPECT_TRUE(queue.showProgress()) << "the visible job is still there";

  // Now the visible job is itself finished. Clearing removes it, so the visible id must be emptied
  // and the view closed with it.
  const Uuid shown = add(printer, Status::done);
  queue.showPrintJobProgress(shown);
  queue.clearFinishedPrintJobs();
  EXPECT_FALSE(queue.visiblePrintJobID());
  EXPECT_FALSE(queue.showProgress());
  (void)done;
  (void)failed;
}

TEST_F(PrintQueueState, PrintEventsChangeOnlyARunningJob) {
  // The events are fed in by hand, so the request builder only has to exist and returns an empty
  // request.
  SidecarBridge bridge(
      [](const AppState&) -> QCoro::Task<PrintJobRequest> { co_return PrintJobRequest{}; }, clock);
  bridge.attach(&state, nullptr);
  const auto printer = usbPrinter("A");
  const auto event = [](std::string kind, std::optional<std::string> phase,
                        std::optional<double> progress, std::optional<std::string> message) {
    return SidecarCLIEvent{std::move(kind), std::move(phase), progress, std::move(message), {}};
  };

  // An event that arrives before the job runs or after it has ended must leave every compared
  // field as it was, even an error event.
  for (const Status status : {Status::queued, Status::done, Status::error, Status::canceled}) {
    const Uuid id = add(printer, status);
    const PrintQueueJob before = job(id);
    bridge.handleEvent(event("phase", "upload", 0.4, "Uploading"), id);
    bridge.handleEvent(event("error", {}, {}, "lost connection"), id);
    EXPECT_EQ(job(id), before);
  }

  // The steps below build on one another with the same job, so their order matters.
  const Uuid id = add(printer, Status::running);
  bridge.handleEvent(event("phase", {}, 0.4, {}), id);
  EXPECT_EQ(job(id).progress, 0.4);
  EXPECT_EQ(job(id).phase, JobPhase::prepare);
  bridge.handleEvent(event("phase", "cut", {}, "Cutting"), id);
  EXPECT_EQ(job(id).phase, JobPhase::cut);
  EXPECT_EQ(job(id).statusMessage, "Cutting");
  // "Upload" takes the job back from cut to prepare, while the empty message keeps the earlier
  // "Cutting".
  bridge.handleEvent(event("phase", "Upload", {}, ""), id);
  EXPECT_EQ(job(id).phase, JobPhase::prepare);
  EXPECT_EQ(job(id).statusMessage, "Cutting");
  // An action without text does not change the phase; the next one has text and does.
  bridge.handleEvent(event("action", {}, {}, ""), id);
  EXPECT_EQ(job(id).phase, JobPhase::prepare);
  bridge.handleEvent(event("action", {}, {}, "Load paper"), id);
  EXPECT_EQ(job(id).phase, JobPhase::action);
  // The capitals decide the tag: the upper-case line becomes a warning, the lower-case one plain
  // information. The count of two below also shows that the phase, action and progress events add
  // no entries to the job.
  bridge.handleEvent(event("log", {}, {}, "ACTION REQUIRED: lid"), id);
  bridge.handleEvent(event("log", {}, {}, "action required: lid"), id);
  bridge.handleEvent(event("progress", {}, {}, "ignored"), id);
  ASSERT_EQ(job(id).events.size(), 2U);
  EXPECT_EQ(job(id).events[0].tag, JobEvent::Tag::warn);
  EXPECT_EQ(job(id).events[1].tag, JobEvent::Tag::info);
  bridge.handleEvent(event("done", {}, {}, {}), id);
  EXPECT_EQ(job(id).phase, JobPhase::done);
  EXPECT_EQ(job(id).progress, 1);
  // The done event only fills in phase and progress. The job stays running, and so keeps its
  // printer occupied, until the queue is told that it is complete.
  EXPECT_EQ(job(id).status, Status::running);
}

TEST_F(PrintQueueState, AnErrorEventTakesTheAdviceOfTheNewestKnownProblem) {
  SidecarBridge bridge(
      [](const AppState&) -> QCoro::Task<PrintJobRequest> { co_return PrintJobRequest{}; }, clock);
  bridge.attach(&state, nullptr);
  struct Case {
    std::vector<std::string> log;
    std::optional<std::string> message;
    std::string shown;
  };
  // A known problem in the log gives its advice even when later lines or the message say something
  // else, as with the open lid. Without one in the log the message is searched, ignoring case. A
  // message that matches nothing is shown as it is, and a missing or empty one becomes "Print job
  // failed"; an unknown log line such as "earlier" is not shown in its place.
  const std::vector<Case> cases{
      {{"Printer reports a paper jam"},
       std::nullopt,
       "Paper jam - open the printer and clear the media path."},
      {{"all fine"},
       "LOST Connection to printer",
       "Printer disconnected - reconnect the USB cable."},
      {{"lid open", "still printing"}, "out of ink", "Printer lid is open - close it and resume."},
      {{"ribbon jam at 8105"},
       std::nullopt,
       "Printer mechanism jam - power off the printer and clear any jammed paper or ribbon."},
      {{"paper jam, then ack timeout"},
       std::nullopt,
       "Paper jam - open the printer and clear the media path."},
      {{}, "Something new", "Something new"},
      {{}, std::nullopt, "Print job failed"},
      {{"earlier"}, "", "Print job failed"},
  };
  for (const Case& c : cases) {
    // A new job for each case keeps the log of one row out of the next.
    const Uuid id = add(usbPrinter("A"), Status::running);
    // The log must be filled before the error event, because the advice is taken from the lines
    // already there.
    for (const auto& line : c.log) queue.appendPrintJobLog(id, false, line);
    bridge.handleEvent(SidecarCLIEvent{"error", {}, {}, c.message, {}}, id);
    EXPECT_EQ(job(id).status, Status::error);
    EXPECT_EQ(job(id).statusMessage, c.shown);
    EXPECT_EQ(job(id).events.back().message, c.shown);
    EXPECT_EQ(job(id).events.back().tag, JobEvent::Tag::error);
  }
}

TEST_F(PrintQueueState, DeviceListsMergeOnePrinterPerSerial) {
  // bleB and usbA share serial S, so they are one printer, and the USB record is kept whichever
  // comes first. Records with no serial or an empty one stay in the list as entries of their own.
  const DiscoveredDevice bleB{"AA", "B", "S", Transport::ble, "AA"};
  const DiscoveredDevice usbA{"S", "A", "S", Transport::usb, "S"};
  const DiscoveredDevice usbC{"revodu-0", "C", std::nullopt, Transport::usb, "revodu-0"};
  const DiscoveredDevice emptySerial{"BB", "0", "", Transport::ble, "BB"};
  EXPECT_EQ(SidecarBridge::mergeDiscoveredDevices({bleB, usbA, usbC}),
            (std::vector<DiscoveredDevice>{usbA, usbC}));
  EXPECT_EQ(SidecarBridge::mergeDiscoveredDevices({usbA, bleB}),
            std::vector<DiscoveredDevice>{usbA});
  // The result does not keep the input order, nor does it follow the names: "0" would sort before
  // "B" but comes last.
  EXPECT_EQ(SidecarBridge::mergeDiscoveredDevices({emptySerial, bleB}),
            (std::vector<DiscoveredDevice>{bleB, emptySerial}));
}

TEST_F(PrintQueueState, PrinterStatusSetsThePrinterShownAndTheHooks) {
  SidecarBridge bridge(
      [](const AppState&) -> QCoro::Task<PrintJobRequest> { co_return PrintJobRequest{}; }, clock);
  bridge.attach(&state, nullptr);
  // The fixture's own hook is removed so that the check below passes only if the bridge installs
  // one.
  queue.onQueuePrintJob = nullptr;
  const DiscoveredDevice ble{"S1", "Printer One", "S1", Transport::ble, "AA"};
  state.setDiscoveredPrinters({ble});

  using Kind = PrintController::Status::Kind;
  bridge.applyPrinterStatus({Kind::ready, {}}, std::string("S1"));
  EXPECT_EQ(state.printer(),
            (PrinterState{PrinterState::Connected{"Printer One", BleConnection{"S1"}}}));
  EXPECT_TRUE(queue.onQueuePrintJob) << "hooks come with the first status";
  // The same ready status without the second argument gives a USB connection; the name and id
  // still come from the listed printer.
  bridge.applyPrinterStatus({Kind::ready, {}});
  EXPECT_EQ(state.printer(),
            (PrinterState{PrinterState::Connected{"Printer One", UsbConnection{"S1"}}}));

  const Uuid id = add(usbPrinter("A"));
  queue.showPrintJobProgress(id);
  // Scanning is switched on so that the last check can see the disconnect switch it off.
  state.setIsScanningPrinters(true);
  bridge.applyPrinterStatus({Kind::error, "link lost"});
  // An error drops the connection, leaving the printer state at its default value.
  EXPECT_EQ(state.printer(), PrinterState{});
  EXPECT_EQ(queue.jobEvents().back().message, "Printer error: link lost");
  EXPECT_TRUE(job(id).events.empty()) << "only the visible job's mirror";
  bridge.applyPrinterStatus({Kind::disconnected, {}});
  EXPECT_FALSE(state.isScanningPrinters());
}

}  // namespace
}  // namespace glimra
