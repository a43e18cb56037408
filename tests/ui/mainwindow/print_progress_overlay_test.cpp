// The print progress sheet over a window, driven by the real print queue and the scripted
// printer in virtual time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "state/queue_fixture.h"
#include "support/fake_dialogs.h"
#include "ui/mainwindow/completion_panel.h"
#include "ui/mainwindow/confetti_canvas.h"
#include "ui/mainwindow/in_progress_panel.h"
#include "ui/mainwindow/job_progress_bar.h"
#include "ui/mainwindow/phase_track_view.h"
#include "ui/mainwindow/print_progress_overlay.h"
#include "ui/mainwindow/print_progress_sheet.h"
#include "ui/mainwindow/progress_console_button.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

// Lays the print progress overlay over a real shown window and drives it with jobs that run from
// the print queue to a scripted printer under a virtual clock. A test sets up the port, calls
// startUp, places stickers and queues a job, then moves the clock and compares what the sheet
// says. Queue and sheet meet through work that the clock delivers, so a change to the queue is
// followed by settle or run before the widgets are read. The reading helpers flatten the sheet
// into one string, which lets a whole job be checked as an ordered list of texts.
class PrintProgressOverlayTest : public QueueFixture {
 protected:
  FakeDialogs dialogs;
  QWidget window;
  PrintProgressOverlay* overlay = nullptr;

  // The window owns the overlay as its Qt parent, so the raw pointer is never deleted here.
  // Members go in reverse order and before the base fixture, so the window takes the overlay down
  // while the dialogs and the state still exist.
  PrintProgressOverlayTest() {
    state.setDialogs(&dialogs);
    window.resize(1400, 900);
    overlay = new PrintProgressOverlay(state, &window);
    window.show();
    clock.settle();
  }

  InProgressPanel& panel() const { return overlay->sheet().inProgress(); }
  CompletionPanel& completion() const { return overlay->sheet().completion(); }

  // What a person reads on the sheet now.
  std::string reading() const {
    // Hidden is tested first, so text left in the panels of a hidden sheet is never reported as
    // something a person can read.
    if (overlay->isHidden()) return "hidden";
    if (overlay->sheet().showsCompletion()) {
      return "DONE | " + completion().summaryText().toStdString();
    }
    return (panel().titleText() + " | " + panel().statusText() + " | " + panel().percentText())
        .toStdString();
  }

  // Runs the printer on, noting each new reading.
  std::vector<std::string> readingsUntilFinished(std::chrono::milliseconds limit = 2min) {
    // Starting with the current reading keeps back() valid in the loop. Only consecutive repeats
    // are dropped, so a text that returns later is listed again, and one that lasts less than a
    // 100 ms step can be missed.
    std::vector<std::string> seen{reading()};
    for (std::chrono::milliseconds passed{0}; passed < limit && !allFinished(); passed += 100ms) {
      clock.advance(100ms);
      if (reading() != seen.back()) seen.push_back(reading());
    }
    // One more step after the loop picks up the final text if the sheet changes just after the
    // last job finishes. Reaching the limit also ends up here without failing, so callers must
    // check the outcome themselves.
    clock.advance(100ms);
    if (reading() != seen.back()) seen.push_back(reading());
    return seen;
  }

  static bool contains(const std::vector<std::string>& seen, const std::string& text) {
    return std::find(seen.begin(), seen.end(), text) != seen.end();
  }

  Uuid queueOn(const std::string& serial) {
    const Uuid id = enqueue(listed(serial));
    clock.settle();
    return id;
  }
};

TEST_F(PrintProgressOverlayTest, ShowsEachPhaseOfAJobWithCopiesAndCutting) {
  FakePort& port = attachUsb("SN0001111");
  port.setup = [](FakePrinter& link) {
    // A slow wire, so the upload is seen.
    link.chunkSize = 16 * 1024;
    // A chunk delay of 300 ms spans three polling steps of 100 ms, so the upload cannot slip
    // between two samples.
    link.chunkDelay = 300ms;
    // The page number in each record supplies the copy shown: "1/2" with the first frame is
    // expected to read COPY 1/2 at 59%, and "2/2" with the next two reads COPY 2/2 at 81% and then
    // 88%.
    link.script({PrinterFrame::busy(3018, jobRecord(3, 3018, {{"printing-page-number", "1/2"}})),
                 PrinterFrame::busy(3019, jobRecord(3, 3019, {{"printing-page-number", "2/2"}})),
                 PrinterFrame::busy(3030, jobRecord(3, 3030, {{"printing-page-number", "2/2"}})),
                 PrinterFrame::busy(3031, jobRecord(9))});
  };
  startUp();
  placeStickers(3);
  SheetSettings settings = state.sheetSettings();
  // The copies are set before the job is queued, since the expected texts count up to 2.
  settings.sheetCopies = 2;
  state.setSheetSettings(settings);
  queueOn("SN0001111");
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_TRUE(overlay->frames().isRunning());
  EXPECT_EQ(overlay->geometry(), window.rect());
  EXPECT_EQ(reading(), "PREPARING | HOLD YOUR HORSES, GETTING READY... | 0%");

  const auto seen = readingsUntilFinished();
  // Matched by its prefix alone, because the percentage is not pinned during the upload.
  const auto uploading = std::find_if(seen.begin(), seen.end(), [](const std::string& line) {
    return line.starts_with("UPLOADING | ");
  });
  const auto yellow =
      std::find(seen.begin(), seen.end(), "PRINTING | COPY 1/2: PRINTING YELLOW... | 59%");
  const auto magenta =
      std::find(seen.begin(), seen.end(), "PRINTING | COPY 2/2: PRINTING MAGENTA... | 81%");
  const auto cutting = std::find(seen.begin(), seen.end(), "CUTTING | COPY 2/2: CUTTING... | 88%");
  // The summary counts the three placed stickers, not the six that two copies yield.
  const auto done = std::find(seen.begin(), seen.end(), "DONE | 3 STICKERS - 4 X 7 IN");
  ASSERT_NE(uploading, seen.end());
  ASSERT_NE(done, seen.end());
  // The chain also proves that the middle readings were found. A missing one equals end(), which
  // cannot be less than the iterator after it, so the comparison fails.
  EXPECT_TRUE(uploading < yellow && yellow < magenta && magenta < cutting && cutting < done)
      << ::testing::PrintToString(seen);
  EXPECT_TRUE(overlay->sheet().confetti().isVisible());
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(completion().sentenceText(), "Your sheet is ready. Pull it out, peel it off.");
  // The log has followed the job line by line.
  EXPECT_EQ(panel().log().rows().eventCount(), queue.jobEvents().size());

  QTest::mouseClick(&completion().doneButton(), Qt::LeftButton);
  clock.settle();
  EXPECT_FALSE(queue.showProgress());
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_FALSE(overlay->frames().isRunning()) << "no frames while hidden";
}

TEST_F(PrintProgressOverlayTest, AFailedJobStaysInTheConsoleWithItsAdviceInRed) {
  FakePort& port = attachUsb("SN0001111");
  port.setup = [](FakePrinter& link) {
    link.script({PrinterFrame::busy(3019, jobRecord(3, 3019)), PrinterFrame::error(3019, "5403")});
  };
  startUp();
  placeStickers(1);
  queueOn("SN0001111");
  // The list is not needed here; the call just runs the clock until the job has ended, and the
  // assertion on the phase confirms how.
  readingsUntilFinished();
  ASSERT_EQ(queue.jobPhase(), JobPhase::error);
  EXPECT_FALSE(overlay->sheet().showsCompletion());
  EXPECT_EQ(panel().titleText(), "ERROR");
  EXPECT_TRUE(panel().statusText().contains("CLEAR THE MEDIA PATH"))
      << panel().statusText().toStdString();
  EXPECT_EQ(panel().phaseTrack().phase(), JobPhase::error);
  EXPECT_EQ(PhaseTrackView::stepState(3, JobPhase::error, true),
            PhaseTrackView::StepState::current);
  // The error must be the newest line of the log, hence the index of count minus one.
  const JobEvent* last = panel().log().rows().eventAt(panel().log().rows().eventCount() - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->tag, JobEvent::Tag::error);
}

TEST_F(PrintProgressOverlayTest, CancelJobCancelsTheVisibleJobAndHidesTheSheet) {
  FakePort& port = attachUsb("SN0001111");
  port.setup = [](FakePrinter& link) { link.standing = PrinterFrame::busy(3019); };
  startUp();
  placeStickers(1);
  const Uuid id = queueOn("SN0001111");
  run(3s);
  EXPECT_EQ(reading(), "PREPARING | HOLD YOUR HORSES, GETTING READY... | 0%")
      << "queued behind a busy printer";
  QTest::mouseClick(&panel().cancelButton(), Qt::LeftButton);
  // Cancelling takes effect as the clock moves, so the status is read only after another second.
  run(1s);
  EXPECT_EQ(job(id).status, PrintQueueStatus::canceled);
  EXPECT_EQ(reading(), "hidden");
}

TEST_F(PrintProgressOverlayTest, CloseLetsTheJobRunOnAndTheSheetComesBackWhenShownAgain) {
  FakePort& port = attachUsb("SN0001111");
  port.setup = [](FakePrinter& link) { link.standing = PrinterFrame::busy(3019); };
  startUp();
  placeStickers(1);
  const Uuid id = queueOn("SN0001111");
  // Unlike Cancel, Close only hides the sheet, and the job must still be active afterwards.
  QTest::mouseClick(&panel().closeButton(), Qt::LeftButton);
  clock.settle();
  EXPECT_EQ(reading(), "hidden");
  EXPECT_TRUE(isActive(job(id).status));
  queue.showPrintJobProgress(id);
  clock.settle();
  EXPECT_TRUE(overlay->isVisible());
  // The printer never finishes on its own: the job is stopped so its worker ends with the test.
  queue.cancelVisiblePrintJob();
  run(1s);
}

TEST_F(PrintProgressOverlayTest, PrintAnotherQueuesTheSheetAgainOrOpensThePickerWithoutAPrinter) {
  usbPrinter("SN0001111");
  knownPrinters.trustSerial("SN0001111");
  startUp();
  placeStickers(2);
  queueOn("SN0001111");
  runUntilAllFinished();
  clock.settle();
  ASSERT_TRUE(overlay->sheet().showsCompletion());
  QTest::mouseClick(&completion().printAnotherButton(), Qt::LeftButton);
  clock.settle();
  // The finished job stays in the queue and the new one is appended, so back() is the reprint.
  EXPECT_EQ(queue.printQueue().size(), 2U);
  EXPECT_TRUE(isActive(queue.printQueue().back().status));
  EXPECT_FALSE(queue.showProgress()) << "the new job runs with the sheet hidden";
  EXPECT_FALSE(state.showDevicePicker());

  // No printer left to choose: the picker opens instead and nothing is queued.
  runUntilAllFinished();
  state.setDiscoveredPrinters({});
  // The reprint ran with its sheet hidden, so it is brought up again to let the later "hidden"
  // reading prove that opening the picker closes the sheet.
  queue.showPrintJobProgress(queue.printQueue().back().id);
  clock.settle();
  const std::size_t jobs = queue.printQueue().size();
  overlay->printAnother();
  clock.settle();
  EXPECT_EQ(queue.printQueue().size(), jobs);
  EXPECT_TRUE(state.showDevicePicker());
  EXPECT_EQ(reading(), "hidden");
}

TEST_F(PrintProgressOverlayTest, ClockLogToggleAndExportBehaveAsAPersonExpects) {
  FakePort& port = attachUsb("SN0001111");
  port.setup = [](FakePrinter& link) { link.standing = PrinterFrame::busy(3019); };
  startUp();
  placeStickers(1);
  queueOn("SN0001111");
  EXPECT_EQ(panel().clockText(), "T+00:00");
  // 59 and then 60 seconds check the carry from seconds into minutes.
  run(59s);
  EXPECT_EQ(panel().clockText(), "T+00:59");
  run(1s);
  EXPECT_EQ(panel().clockText(), "T+01:00");

  EXPECT_FALSE(panel().logVisible());
  EXPECT_FALSE(panel().log().isVisible());
  // The key goes to the window, not the panel, so the shortcut has to work from there.
  QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(panel().log().isVisible());
  EXPECT_EQ(defaults.boolean("printOverlayLogVisible"), true) << "stored at once";
  QTest::mouseClick(&panel().logButton(), Qt::LeftButton);
  EXPECT_FALSE(panel().log().isVisible());
  EXPECT_EQ(defaults.boolean("printOverlayLogVisible"), false);

  ASSERT_FALSE(queue.jobEvents().empty());
  EXPECT_TRUE(panel().exportButton().isEnabled());
  // An empty answer stands for a dismissed save dialog: the request is recorded, but no path is
  // chosen.
  dialogs.saveAnswers.push_back(std::nullopt);
  QTest::mouseClick(&panel().exportButton(), Qt::LeftButton);
  ASSERT_EQ(dialogs.savePanels.size(), 1U);
  EXPECT_TRUE(dialogs.savePanels[0].suggestedName.startsWith("glimra-print-"));

  // The panel's clock restarts when the sheet is shown again.
  queue.setShowProgress(false);
  clock.settle();
  queue.showPrintJobProgress(queue.printQueue().back().id);
  clock.settle();
  // The job has been running for a minute by now, so zero shows that the clock times the sheet's
  // showing and not the job.
  EXPECT_EQ(panel().clockText(), "T+00:00");
  queue.cancelVisiblePrintJob();
  run(1s);
}

TEST_F(PrintProgressOverlayTest, WithoutAVisibleJobTheSheetCountsThePlacementsAndFollowsTheMedia) {
  placeStickers(4);
  SheetSettings settings = state.sheetSettings();
  settings.mediaType = MediaType::custom;
  // Media that cannot be cut changes the wording from stickers to images and from "peel it off" to
  // "pin it up".
  settings.customSupportsCut = false;
  settings.customWidthInches = 5;
  settings.customHeightInches = 5.5;
  state.setSheetSettings(settings);
  // No job is queued, so phase and visibility are set by hand and the summary has to come from the
  // four placements.
  queue.setJobPhase(JobPhase::done);
  queue.setShowProgress(true);
  clock.settle();
  ASSERT_TRUE(overlay->sheet().showsCompletion());
  EXPECT_EQ(completion().summaryText(), "4 IMAGES - 5 X 5.5 IN");
  EXPECT_EQ(completion().sentenceText(), "Your sheet is ready. Pull it out, pin it up.");

  // The layer follows its window's size.
  window.resize(1200, 800);
  // Nothing settles between the resize and this check, so the overlay must follow at once.
  EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1200, 800));
  EXPECT_EQ(overlay->sheet().confetti().geometry(), QRect(0, 0, 1200, 800));
}

TEST_F(PrintProgressOverlayTest, TheConfettiTakesNoClicksAndTheButtonsUnderItWork) {
  queue.setJobPhase(JobPhase::done);
  queue.setShowProgress(true);
  clock.settle();
  // childAt skips widgets that are transparent for mouse events, so it finds the button even with
  // the confetti spread over it. The point is given in the button's own coordinates and mapped to
  // the window's.
  QWidget* hit = window.childAt(completion().doneButton().mapTo(&window, QPoint(20, 12)));
  EXPECT_EQ(hit, &completion().doneButton());
  EXPECT_TRUE(overlay->sheet().confetti().testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace glimra::testing
