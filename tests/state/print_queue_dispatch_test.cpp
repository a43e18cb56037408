// The print road end to end: queueing, the printer workers and the printer's answers.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>

#include "printer/print_transport_error.h"
#include "queue_fixture.h"
#include "support/event_wait.h"
#include "support/held_workers.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;
using Status = PrintQueueStatus;

// Here a job's request is ready as soon as enqueue returns; PrintQueueDrawing below has it drawn
// on a worker instead.
class PrintQueueDispatch : public QueueFixture {};

// A worker belongs to one printer and takes its jobs in turn; each job opens one link to wait for
// readiness and one to print, which makes four links for two jobs.
TEST_F(PrintQueueDispatch, JobsOnOnePrinterRunOneAfterTheOtherWithTheSettleTime) {
  FakePort& port = usbPrinter("SN0001111");
  startUp();
  placeStickers(1);
  const DiscoveredDevice printer = listed("SN0001111");
  const Uuid first = enqueue(printer);
  const Uuid second = enqueue(printer);
  EXPECT_EQ(bridge.workerCount(), 1U) << "the second job waits for the first one's worker";

  runUntilAllFinished();
  EXPECT_EQ(job(first).status, Status::done);
  EXPECT_EQ(job(second).status, Status::done);
  EXPECT_EQ(mostRunningAtOnce["SN0001111"], 1);
  // A readiness wait and a job for each, never two links at once.
  EXPECT_EQ(port.opened.size(), 4U);
  EXPECT_TRUE(std::all_of(port.opened.begin(), port.opened.end(),
                          [](const auto& link) { return link->closed(); }));
  // The second starts after the first has ended, the settle time and two idle polls.
  const auto firstDone = when(first, Status::done);
  const auto secondStarted = when(second, Status::running);
  ASSERT_TRUE(firstDone && secondStarted);
  // After the settle time the readiness check takes two idle polls, 2 s together; the upper bound
  // leaves one second for anything else.
  EXPECT_GE(*secondStarted - *firstDone, SidecarBridge::printerSettleDelay + 2s);
  EXPECT_LT(*secondStarted - *firstDone, SidecarBridge::printerSettleDelay + 3s);
  EXPECT_EQ(messages(job(first)).back(), "Job complete (id: 42)");
  EXPECT_EQ(bridge.workerCount(), 0U) << "the worker ends with its printer's last job";
  // A finished job's request must not stay in the bridge.
  EXPECT_FALSE(bridge.holdsRequest(first));
}

TEST_F(PrintQueueDispatch, JobsOnTwoPrintersRunSideBySide) {
  usbPrinter("SN0001111");
  usbPrinter("SN0002222");
  startUp();
  placeStickers(1);
  const Uuid a = enqueue(listed("SN0001111"));
  const Uuid b = enqueue(listed("SN0002222"));
  // One worker for each printer, so neither job waits for the other.
  EXPECT_EQ(bridge.workerCount(), 2U);
  runUntilAllFinished();
  EXPECT_EQ(job(a).status, Status::done);
  EXPECT_EQ(job(b).status, Status::done);
  // Both started before either ended.
  EXPECT_LT(*when(b, Status::running), *when(a, Status::done));
  EXPECT_LT(*when(a, Status::running), *when(b, Status::done));
}

TEST_F(PrintQueueDispatch, JobWaitsForABusyPrinterAndStartsWhenItIsIdle) {
  FakePort& port = usbPrinter("SN0001111");
  port.setup = [](FakePrinter& link) {
    finishesJobs(link);
    // The answer the fake printer keeps giving to status polls until it is changed.
    link.standing = PrinterFrame::busy(3019);
  };
  startUp();
  placeStickers(1);
  const Uuid id = enqueue(listed("SN0001111"));
  run(20s);
  EXPECT_EQ(job(id).status, Status::queued);
  ASSERT_EQ(port.opened.size(), 1U) << "one readiness link, polled every 2 s";
  // 20 s at one poll every 2 s. A busy printer is polled over the link already open, while one
  // that reports an error gets a new link for each attempt, as a later test shows.
  EXPECT_GE(port.opened[0]->methods().size(), 10U);

  // The open link is changed by hand, since setup only acts on links opened afterwards; the new
  // setup lets the job's own link start idle.
  port.opened[0]->standing = PrinterFrame::idle();
  port.setup = finishesJobs;
  run(5s);
  EXPECT_NE(job(id).status, Status::queued);
  runUntilAllFinished();
  EXPECT_EQ(job(id).status, Status::done);
}

TEST_F(PrintQueueDispatch, UnreachablePrinterKeepsTheJobQueuedAndSaysWhyOnce) {
  startUp();
  placeStickers(1);
  // Not attached to the fake USB, so opening it fails and the job must go on waiting.
  const DiscoveredDevice absent{"SN0009999", "RevOdu S1-9999", "SN0009999",
                                DiscoveredDevice::Transport::usb, "SN0009999"};
  const Uuid id = enqueue(absent);
  run(7s);
  EXPECT_EQ(job(id).status, Status::queued);
  EXPECT_EQ(usb->opened.size(), 4U) << "at 0, 2, 4 and 6 s";
  const std::string warning =
      "Waiting for printer to become ready: " + PrintTransportError::deviceNotFound().description();
  const auto lines = messages(job(id));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);

  // Attached without a call of usb->attached(), so the next regular attempt has to find it.
  attachUsb("SN0009999").setup = finishesJobs;
  runUntilAllFinished();
  EXPECT_EQ(job(id).status, Status::done);
}

TEST_F(PrintQueueDispatch, AnUnreadyPrinterIsAskedOnTheWorkersCadenceAndEachReasonToldOnce) {
  FakePort& port = usbPrinter("SN0001111");
  // Captured by reference below, so a later assignment changes what links opened after it answer.
  PrinterFrame standing = PrinterFrame::error(3019, "5403");
  std::vector<Clock::TimePoint> links;
  port.setup = [this, &standing, &links](FakePrinter& link) {
    finishesJobs(link);
    link.standing = standing;
    links.push_back(clock.now());
  };
  startUp();
  placeStickers(1);
  const Uuid first = enqueue(listed("SN0001111"));
  const Uuid second = enqueue(listed("SN0001111"));
  const auto warnings = [this](const Uuid& id) {
    std::vector<std::string> found;
    for (const auto& line : messages(job(id))) {
      if (line.starts_with("Waiting for printer to become ready: ")) found.push_back(line);
    }
    return found;
  };
  // The gaps between the readiness links opened from `from` on.
  const auto gaps = [&links](std::size_t from) {
    // Runs from the link at `from` to the last one, so n links give n - 1 gaps; the cast drops
    // fractions of a second.
    std::vector<std::chrono::seconds> found;
    for (std::size_t i = from + 1; i < links.size(); ++i) {
      found.push_back(std::chrono::duration_cast<std::chrono::seconds>(links[i] - links[i - 1]));
    }
    return found;
  };
  const auto every = [](const std::vector<std::chrono::seconds>& found, std::chrono::seconds gap) {
    // True for an empty list as well, so the number of links is checked beside it.
    return std::all_of(found.begin(), found.end(), [gap](auto each) { return each == gap; });
  };

  // Standing for ten minutes, the printer is still asked every 2 s, and told about once.
  for (int passed = 0; passed < 600; ++passed) clock.advance(1s);
  EXPECT_EQ(job(first).status, Status::queued);
  // One at 0 s and one every 2 s up to 600 s: 300 + 1.
  EXPECT_EQ(links.size(), 301U);
  EXPECT_TRUE(every(gaps(0), 2s));
  ASSERT_EQ(warnings(first).size(), 1U) << "the reason stays the same";
  EXPECT_TRUE(warnings(first)[0].ends_with(
      "Paper jam in the feed path - power off the printer and clear the jam before retrying."));

  standing = PrinterFrame::error(3019, "5001:5506");
  run(10s);
  EXPECT_EQ(warnings(first).size(), 2U) << "another reason is told";

  // Once the worker has handled a job, each attempt also lets the printer settle: 5 s.
  standing = PrinterFrame::idle();
  // The first job has to finish for the worker to go over to the second.
  ASSERT_TRUE(runUntil([&] { return job(first).status == Status::done; }));
  standing = PrinterFrame::error(3019, "5403");
  const std::size_t handled = links.size();
  run(60s);
  EXPECT_EQ(job(second).status, Status::queued);
  // The reasons told are remembered for each job: the second is told of the jam although the first
  // was told before.
  EXPECT_EQ(warnings(second).size(), 1U);
  // 60 s at 5 s an attempt, the 2 s between attempts and the settle time together.
  ASSERT_GE(links.size() - handled, 12U);
  EXPECT_TRUE(every(gaps(handled), 5s));

  standing = PrinterFrame::idle();
  runUntilAllFinished();
  EXPECT_EQ(job(second).status, Status::done);
}

TEST_F(PrintQueueDispatch, CancelDuringTheWaitBeforeTheNextReadinessCheckEndsIt) {
  FakePort& port = usbPrinter("SN0001111");
  port.setup = [](FakePrinter& link) { link.standing = PrinterFrame::error(3019, "5403"); };
  startUp();
  placeStickers(1);
  const Uuid id = enqueue(listed("SN0001111"));
  run(90s);
  // Just after an attempt failed: only the cancel ends the wait within the second.
  const std::size_t attempts = port.opened.size();
  while (port.opened.size() == attempts) clock.advance(100ms);
  // The loop above stops within 100 ms of an attempt, and the next one is 2 s away. The 1 s run
  // below does not reach it, so a cancel that did not wake the wait would leave the worker
  // running.
  queue.cancelVisiblePrintJob();
  run(1s);
  EXPECT_EQ(job(id).status, Status::canceled);
  EXPECT_EQ(bridge.workerCount(), 0U);
}

// A printer chosen for a job goes away for a while and comes back; the job waiting for it
// starts within a few seconds of its return, however long it was away.
struct PrinterReturn {
  // pluggedIn goes and comes back with an event; reachableUnannounced comes back without one;
  // errorCleared stays attached and changes its answer only.
  enum class Way { pluggedIn, reachableUnannounced, errorCleared };
  const char* name;
  Way way;
  // Longer than a minute in all three cases: a retry interval that grew with the failures would
  // then overrun startsWithin.
  std::chrono::seconds away;
  // From the return to the job's start; the readiness check itself takes two idle polls, 2 s.
  std::chrono::milliseconds startsWithin;
};

class PrinterComesBack : public QueueFixture,
                         public ::testing::WithParamInterface<PrinterReturn> {};

TEST_P(PrinterComesBack, TheWaitingJobStartsWithinAFewSecondsOfItsReturn) {
  using Way = PrinterReturn::Way;
  const PrinterReturn& c = GetParam();
  const std::string serial = "SN0001111";
  PrinterFrame standing = PrinterFrame::idle();
  // Used for the first attach and for the return; both read `standing` when a link opens, not when
  // the printer is plugged in.
  const auto plugIn = [this, &serial, &standing] {
    attachUsb(serial).setup = [&standing](FakePrinter& link) {
      finishesJobs(link);
      link.standing = standing;
    };
  };
  plugIn();
  startUp();
  placeStickers(1);
  // Looked up and copied while the printer is still there, since enqueue may come after it has
  // gone.
  const DiscoveredDevice printer = listed(serial);
  if (c.way == Way::errorCleared) {
    standing = PrinterFrame::error(3019, "5403");
  } else {
    // Switched off after it was chosen.
    usb->printers.clear();
    usb->ports.clear();
    usb->detached();
  }
  const Uuid id = enqueue(printer);
  run(c.away);
  ASSERT_EQ(job(id).status, Status::queued);

  // Back just after an attempt failed, the moment furthest from the next one.
  const std::size_t attempts = usb->opened.size();
  ASSERT_TRUE(runUntil([&] { return usb->opened.size() > attempts; }));
  const Clock::TimePoint back = clock.now();
  if (c.way == Way::errorCleared) {
    standing = PrinterFrame::idle();
  } else {
    plugIn();
    if (c.way == Way::pluggedIn) usb->attached();
  }
  ASSERT_TRUE(runUntil([&] { return job(id).status != Status::queued; }));
  const auto started = when(id, Status::running);
  ASSERT_TRUE(started);
  // For example, 2 s to the next attempt and 2 s of idle polls make 4 s, and 100 ms are allowed on
  // top.
  EXPECT_LE(*started - back, c.startsWithin + 100ms);
  runUntilAllFinished();
  EXPECT_EQ(job(id).status, Status::done);
}

// The names from the table become part of the test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    PrintQueueDispatch, PrinterComesBack,
    ::testing::Values(
        // The controller lists a printer plugged in once it has settled, and that wakes the wait.
        PrinterReturn{"PluggedInAgain", PrinterReturn::Way::pluggedIn, 65s,
                      PrintController::kAttachSettleTime + 2s},
        // Nothing announces it: the next attempt, 2 s on, finds it.
        PrinterReturn{"ReachableUnannounced", PrinterReturn::Way::reachableUnannounced, 65s,
                      2s + 2s},
        PrinterReturn{"ErrorCleared", PrinterReturn::Way::errorCleared, 70s, 2s + 2s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintQueueDispatch, CancelWhileWaitingForThePrinterEndsTheWait) {
  FakePort& port = usbPrinter("SN0001111");
  port.setup = [](FakePrinter& link) { link.standing = PrinterFrame::busy(3019); };
  startUp();
  placeStickers(1);
  const Uuid waiting = enqueue(listed("SN0001111"));
  run(5s);
  queue.cancelVisiblePrintJob();
  run(1s);
  EXPECT_EQ(job(waiting).status, Status::canceled);
  EXPECT_EQ(job(waiting).statusMessage, "Print job canceled");
  ASSERT_EQ(port.opened.size(), 1U);
  EXPECT_TRUE(port.opened[0]->closed()) << "the printer is no longer polled for a canceled job";
  EXPECT_EQ(bridge.workerCount(), 0U);

  // The printer is free for the next job at once, not only once the old wait sees it idle.
  port.setup = finishesJobs;
  // The old worker has ended, so this job gets a new one and has no wait to inherit.
  const Uuid next = enqueue(listed("SN0001111"));
  runUntilAllFinished();
  EXPECT_EQ(job(next).status, Status::done);
  EXPECT_EQ(job(waiting).status, Status::canceled);
}

TEST_F(PrintQueueDispatch, CancelWhileUploadingStopsThePrinterAndKeepsTheJobCanceled) {
  FakePort& port = usbPrinter("SN0001111");
  port.setup = [this](FakePrinter& link) {
    finishesJobs(link);
    // Small chunks half a second apart spread the upload over time, so that the cancel falls into
    // it.
    link.chunkSize = 4;
    link.chunkDelay = 500ms;
    link.onChunk = [this](double) {
      // More chunks may arrive after the cancel; the check keeps the job from being canceled
      // twice.
      if (queue.visiblePrintJobID() && isActive(job(*queue.visiblePrintJobID()).status)) {
        queue.cancelVisiblePrintJob();
      }
    };
  };
  startUp();
  placeStickers(1);
  const Uuid id = enqueue(listed("SN0001111"));
  runUntilAllFinished();
  // Gives the failure of the interrupted upload time to arrive, so the checks can see that it has
  // no effect.
  run(3s);
  const PrintQueueJob& canceled = job(id);
  EXPECT_EQ(canceled.status, Status::canceled);
  EXPECT_EQ(canceled.statusMessage, "Print job canceled");
  const auto lines = messages(canceled);
  EXPECT_EQ(lines.back(), "Print job canceled") << "the late failure and events add nothing";
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const auto& line) { return line.starts_with("Print job failed"); }));
  // Ending the link is not enough: the printer itself must be told to stop.
  const auto& methods = port.opened.back()->methods();
  EXPECT_NE(std::find(methods.begin(), methods.end(), "cancel-job"), methods.end());
  EXPECT_FALSE(queue.showProgress());
}

TEST_F(PrintQueueDispatch, PrinterDetailsAskedWhileAJobRunsAreReadOnceItEnds) {
  FakePort& port = usbPrinter("SN0002222");
  startUp();
  placeStickers(1);
  const Uuid id = enqueue(listed("SN0002222"));
  ASSERT_TRUE(runUntil([&] { return job(id).status == Status::running; }));
  // Counted while the job holds the printer, so one more would be a second link to it.
  const std::size_t links = port.opened.size();

  controller->refreshDiagnostics();
  clock.settle();
  EXPECT_TRUE(controller->diagnosticsWaitForJob());
  EXPECT_EQ(controller->diagnosticsError(), std::nullopt) << "no second claim of the printer";
  EXPECT_EQ(port.opened.size(), links);

  // Only the snapshot is awaited; that the job is done by then shows the order.
  ASSERT_TRUE(runUntil([&] { return controller->diagnosticsSnapshot().has_value(); }));
  EXPECT_EQ(job(id).status, Status::done);
  EXPECT_FALSE(controller->diagnosticsWaitForJob());
  EXPECT_EQ(controller->diagnosticsError(), std::nullopt);
}

TEST_F(PrintQueueDispatch, AJobPrintsTheSheetAsItWasWhenQueued) {
  usbPrinter("SN0001111");
  startUp();
  placeStickers(1);
  const DiscoveredDevice printer = listed("SN0001111");
  const Uuid first = enqueue(printer);
  placeStickers(2);
  const Uuid second = enqueue(printer);
  placeStickers(5);  // edited while both wait; the first job's end hands the second out again
  runUntilAllFinished();
  EXPECT_EQ(job(second).status, Status::done);
  // One request for each enqueue: handing a job out again reuses its request.
  EXPECT_EQ(requestsBuilt, 2);
  const auto lines = messages(job(second));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sending 2 stickers, 1 sheet copy..."), 1);
  ASSERT_EQ(usb->ports["SN0001111"].opened.size(), 4U);
  // Links 0 and 1 belong to the first job, 2 and 3 to the second, wait before print; index 3 is
  // the second job's print.
  EXPECT_EQ(usb->ports["SN0001111"].opened[3]->uploads().back().data, stamp(2));
  EXPECT_EQ(job(first).status, Status::done);
}

TEST_F(PrintQueueDispatch, ABluetoothPrinterWhoseSerialBecomesKnownRunsOneJobAtATime) {
  FakePort& port = inReachBle("AA:00:00:00:00:01");
  port.setup = finishesJobs;
  startUp();
  // No serial yet, so the printer is listed under its address.
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", std::nullopt}});
  clock.settle();
  placeStickers(1);
  const Uuid before = enqueue(listed("AA:00:00:00:00:01"));
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", "SN0005555"}});
  clock.settle();
  const DiscoveredDevice known = listed("SN0005555");
  // The two jobs name one printer by different keys, so a worker chosen by key alone would open it
  // twice at once.
  ASSERT_NE(known.printerKey(), job(before).printer.printerKey());
  const Uuid after = enqueue(known);
  EXPECT_EQ(bridge.workerCount(), 1U);
  EXPECT_EQ(queue.activeJobCount(known), 2);

  runUntilAllFinished();
  EXPECT_EQ(job(before).status, Status::done);
  EXPECT_EQ(job(after).status, Status::done);
  EXPECT_EQ(mostRunningAtOnce["AA:00:00:00:00:01"], 1);
}

TEST_F(PrintQueueDispatch, FailedJobCarriesTheAdviceForItsPrinterProblem) {
  FakePort& port = usbPrinter("SN0001111");
  // The error comes from the script and not from `standing`, so the wait passes and the job itself
  // fails.
  port.setup = [](FakePrinter& link) { link.script({PrinterFrame::error(3019, "5403")}); };
  startUp();
  placeStickers(1);
  const Uuid id = enqueue(listed("SN0001111"));
  runUntilAllFinished();
  // The same error 5403 has another text while a job waits for the printer.
  const std::string advice = "Paper jam - open the printer and clear the media path.";
  EXPECT_EQ(job(id).status, Status::error);
  EXPECT_EQ(job(id).statusMessage, advice);
  EXPECT_EQ(messages(job(id)).back(), "Print job failed: " + advice);
}

TEST_F(PrintQueueDispatch, AFailedUploadFailsTheJobWithTheLinksMessageAndLeavesNothingRunning) {
  FakePort& port = usbPrinter("SN0001111");
  port.setup = [](FakePrinter& link) {
    finishesJobs(link);
    link.failUpload(Fault::sendFailed);  // the cut file, one chunk long
  };
  startUp();
  placeStickers(1);
  const Uuid id = enqueue(listed("SN0001111"));
  runUntilAllFinished();
  EXPECT_EQ(job(id).status, Status::error);
  EXPECT_EQ(job(id).statusMessage, "Send error: fake link failure");
  EXPECT_EQ(bridge.workerCount(), 0U);
  EXPECT_FALSE(bridge.holdsRequest(id));
  ASSERT_EQ(port.opened.size(), 2U);  // the readiness wait's and the job's
  EXPECT_TRUE(port.opened[1]->closed());
  // The only chunk failed, so none counts as sent.
  EXPECT_EQ(port.opened[1]->uploads().at(0).chunks, 0);
  // Compared again 30 s later: the failed link gets no further request and no new link is opened
  // as a retry.
  const auto sent = port.opened[1]->methods();
  run(30s);
  EXPECT_EQ(port.opened[1]->methods(), sent);
  EXPECT_EQ(port.opened.size(), 2U);
}

TEST_F(PrintQueueDispatch, RequestThatCannotBeBuiltFailsTheJobAtOnce) {
  usbPrinter("SN0001111");
  startUp();
  const Uuid id = enqueue(listed("SN0001111"));  // nothing placed
  const std::string text =
      "Unexpected printer response: No file-backed stickers on sheet - nothing to send to printer";
  EXPECT_EQ(job(id).status, Status::error);
  EXPECT_EQ(job(id).statusMessage, text);
  // The message stands alone, without the "Print job failed: " that the paper jam above carries,
  // and no worker is started.
  EXPECT_EQ(messages(job(id)), std::vector<std::string>{text});
  EXPECT_EQ(bridge.workerCount(), 0U);
}

TEST_F(PrintQueueDispatch, FinishedJobsDisappearAfterSixSecondsOnlyWithTheSetting) {
  usbPrinter("SN0001111");
  startUp();
  placeStickers(1);
  const DiscoveredDevice printer = listed("SN0001111");

  const Uuid kept = enqueue(printer);
  runUntilAllFinished();
  run(10s);
  EXPECT_EQ(queue.printQueue().size(), 1U) << "the setting is off";

  defaults.setBool("autoRemoveFinishedPrintJobs", true);
  run(10s);
  // The setting counts at the moment a job finishes, so the kept job is not scheduled for removal
  // afterwards.
  EXPECT_EQ(queue.printQueue().size(), 1U) << "turning it on later removes nothing";

  const Uuid removed = enqueue(printer);
  runUntilAllFinished();
  const auto done = *when(removed, Status::done);
  // A reference, so the sizes below are those of the live queue.
  const auto& jobs = queue.printQueue();
  while (clock.now() < done + 5900ms) clock.advance(100ms);
  EXPECT_EQ(jobs.size(), 2U);
  // 5.9 s after the end both are there; 200 ms more pass the 6 s mark.
  run(200ms);
  EXPECT_EQ(jobs.size(), 1U);
  EXPECT_EQ(jobs[0].id, kept);
  EXPECT_FALSE(queue.visiblePrintJobID()) << "the removed job was the one shown";
  EXPECT_FALSE(queue.showProgress());

  const Uuid third = enqueue(printer);
  runUntilAllFinished();
  // The setting counts again when the six seconds are over; the pending entry must go even though
  // the job stays.
  defaults.setBool("autoRemoveFinishedPrintJobs", false);
  run(10s);
  EXPECT_EQ(job(third).status, Status::done) << "turned off within the six seconds: kept";
  EXPECT_TRUE(queue.scheduledFinishedPrintJobRemovalIDs.empty());
}

TEST_F(PrintQueueDispatch, APrinterScanRunsTwoManualScansAndShowsItsProgress) {
  startUp();
  ASSERT_TRUE(state.onScanPrinters);
  const auto scan = start(state.onScanPrinters());
  clock.settle();
  EXPECT_TRUE(state.isScanningPrinters());
  run(11s);
  // Two passes take longer than 11 s and end by 13 s; restarts counts one for each pass.
  EXPECT_TRUE(state.isScanningPrinters()) << "the second pass is still running";
  EXPECT_EQ(ble->restarts, 2);
  run(2s);
  EXPECT_TRUE(scan->finished);
  EXPECT_FALSE(state.isScanningPrinters());

  // The controller going ends a scan under way at once: nothing may run the clock after it.
  const auto cutShort = start(state.onScanPrinters());
  run(3s);
  controller.reset();
  EXPECT_TRUE(cutShort->finished);
  EXPECT_FALSE(state.isScanningPrinters());

  // The state still holds the callback, which has to end by itself at once without a controller.
  const auto orphan = start(state.onScanPrinters());
  clock.settle();
  EXPECT_TRUE(orphan->finished);
  EXPECT_FALSE(state.isScanningPrinters());
}

// The sheet is drawn on a worker while the window goes on; what happens meanwhile decides what
// becomes of the drawing once it lands.
class PrintQueueDrawing : public QueueFixture {
 protected:
  // Works beside the fake clock: running the clock forward does not make a drawing land, so tests
  // wait with waitUntilDrawn().
  WorkerPool worker{QStringLiteral("print test")};

  // The fixture draws on the worker it is pointed at here; this must be set before the first
  // enqueue.
  PrintQueueDrawing() { drawingWorker = &worker; }

  // Lets the window work until the job's sheet has been drawn and has landed.
  void waitUntilDrawn(const Uuid& id) {
    // A timeout ends only this helper; the test goes on, marked as failed.
    ASSERT_TRUE(QTest::qWaitFor(
        [this, &id] {
          clock.settle();
          return !bridge.buildsRequest(id);
        },
        kEventWaitCapMs));
  }
};

TEST_F(PrintQueueDrawing, AJobWaitsInItsPreparingPhaseWhileItsSheetIsDrawn) {
  FakePort& port = usbPrinter("SN0001111");
  startUp();
  placeStickers(2);
  // Held before enqueue, so that the drawing queues up behind it and cannot finish before
  // release().
  auto held = std::make_unique<HeldSerialWorker>(worker);
  const Uuid id = enqueue(listed("SN0001111"));
  EXPECT_TRUE(queue.showProgress());
  EXPECT_EQ(job(id).status, Status::queued);
  EXPECT_EQ(queue.jobPhase(), JobPhase::prepare);
  EXPECT_TRUE(bridge.buildsRequest(id));
  EXPECT_FALSE(bridge.holdsRequest(id));
  // Timers fire meanwhile; the job is handed out again as others end, and drawn once.
  run(5s);
  queue.dispatchNextQueuedJob();
  EXPECT_EQ(requestsBuilt, 1);
  EXPECT_TRUE(job(id).events.empty());
  EXPECT_EQ(bridge.workerCount(), 0U);
  EXPECT_TRUE(port.opened.empty()) << "the printer is asked nothing before the sheet is drawn";

  placeStickers(5);  // edited after Print: the job prints the sheet as it was
  held->release();
  waitUntilDrawn(id);
  runUntilAllFinished();
  EXPECT_EQ(job(id).status, Status::done);
  EXPECT_EQ(messages(job(id)).front(), "Sending 2 stickers, 1 sheet copy...");
  ASSERT_FALSE(port.opened.empty());
  EXPECT_EQ(port.opened.back()->uploads().back().data, stamp(2));
}

TEST_F(PrintQueueDrawing, AJobCanceledWhileItsSheetIsDrawnStaysCanceled) {
  FakePort& port = usbPrinter("SN0001111");
  startUp();
  placeStickers(1);
  auto held = std::make_unique<HeldSerialWorker>(worker);
  const Uuid id = enqueue(listed("SN0001111"));
  queue.cancelVisiblePrintJob();
  held->release();
  // The drawing is still awaited, since its landing is the moment at which a canceled job could be
  // handed to the printer.
  waitUntilDrawn(id);
  run(10s);
  EXPECT_EQ(job(id).status, Status::canceled);
  // A single message: the drawing that landed adds none, not even the "Sending" line.
  EXPECT_EQ(messages(job(id)), std::vector<std::string>{"Print job canceled"});
  EXPECT_FALSE(bridge.holdsRequest(id));
  EXPECT_EQ(bridge.workerCount(), 0U);
  EXPECT_TRUE(port.opened.empty());
}

TEST_F(PrintQueueDrawing, APrinterUnpluggedWhileTheSheetIsDrawnIsWaitedFor) {
  usbPrinter("SN0001111");
  startUp();
  placeStickers(1);
  const DiscoveredDevice printer = listed("SN0001111");
  auto held = std::make_unique<HeldSerialWorker>(worker);
  const Uuid id = enqueue(printer);
  // The printer goes after the job is queued but before its request exists, so the first readiness
  // attempt already fails.
  usb->printers.clear();
  usb->ports.clear();
  if (usb->detached) usb->detached();
  held->release();
  waitUntilDrawn(id);
  run(3s);
  EXPECT_EQ(job(id).status, Status::queued);
  const std::string warning =
      "Waiting for printer to become ready: " + PrintTransportError::deviceNotFound().description();
  const auto lines = messages(job(id));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);

  usbPrinter("SN0001111");
  if (usb->attached) usb->attached();
  runUntilAllFinished();
  EXPECT_EQ(job(id).status, Status::done);
}

TEST_F(PrintQueueDrawing, ADispatcherGoneWhileTheSheetIsDrawnLeavesTheJobAlone) {
  usbPrinter("SN0001111");
  startUp();
  placeStickers(1);
  // A second bridge with a builder of its own, so the test can destroy it without taking the
  // fixture's bridge apart.
  auto gone = std::make_unique<SidecarBridge>(
      [this](const AppState&) -> QCoro::Task<PrintJobRequest> {
        PrintJobRequest drawn;
        drawn.placements = state.placements();
        // The worker gets its own copy, so a drawing in progress needs nothing from the state.
        co_return co_await worker.run([drawn] { return drawn; });
      },
      clock);
  gone->attach(&state, controller.get());
  clock.settle();
  auto held = std::make_unique<HeldSerialWorker>(worker);
  const Uuid id = enqueue(listed("SN0001111"));
  // The drawing is still held here, so its result comes back when the bridge that asked for it is
  // gone.
  gone.reset();
  held->release();
  // The drawing lands before the work handed to the worker after it.
  QCoro::waitFor(worker.run([] {}));
  run(1s);
  // Queued and without events: the late result neither fails the job nor starts it.
  EXPECT_EQ(job(id).status, Status::queued);
  EXPECT_TRUE(job(id).events.empty());
}

}  // namespace
}  // namespace glimra::testing
