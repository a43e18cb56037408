/*
 * Prints one photo over a slowed link, cancels the job during its upload, and checks what the
 * printer's side saw. The cancel comes from the link's onChunk callback, so it falls in the middle
 * of sending rather than between two steps of the test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app_harness.h"
#include "state/app_state.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";
const std::string kSerial = "S1-E2E-0004";

TEST(EndToEnd, CancelJobDuringTheUploadTellsThePrinterBeforeItsLinkCloses) {
  AppHarness harness;
  harness.plugInPrinter(kSerial);
  harness.setUpPrinterLinks(kSerial, [&harness](FakePrinter& link) {
    // A real cable's pace: the Cancel lands while a chunk or a query has the link.
    link.answerDelay = 5ms;
    link.chunkDelay = 20ms;
    link.chunkSize = 4096;
    link.onChunk = [&harness](double) {
      // As the progress sheet's Cancel Job button gives it, while the sheet is sent.
      const PrintQueueJob& job = harness.queue().printQueue().front();
      // Chunks that arrive after the job has left the running state must not cancel it again.
      if (job.status == PrintQueueStatus::running) harness.queue().cancelVisiblePrintJob();
    };
  });
  harness.importIntoLibrary({kPhotoFolder + "coffee.png"});
  harness.placeOnSheet("coffee");

  harness.pressPrint();
  ASSERT_EQ(harness.queue().printQueue().size(), 1U);
  ASSERT_TRUE(harness.runUntil([&harness] {
    return harness.queue().printQueue().front().status == PrintQueueStatus::canceled;
  })) << "the job was never canceled";

  const FakePort& port = harness.printerPort(kSerial);
  // The job can count as canceled before its link is closed, so the close is waited for
  // separately; `opened` is checked first because back() needs an element.
  ASSERT_TRUE(harness.runUntil([&port] {
    return !port.opened.empty() && port.opened.back()->closed();
  })) << "the job's link was never closed";
  const FakePrinter& link = *port.opened.back();
  const auto methods = link.methods();
  EXPECT_NE(std::find(methods.begin(), methods.end(), "cancel-job"), methods.end())
      << "the printer was never told";
  EXPECT_TRUE(link.refusedAfterClose().empty()) << "a command came after the link was closed";
  // A complete upload would mean the cancel came too late to exercise this case.
  EXPECT_FALSE(link.uploads().back().complete);
  EXPECT_EQ(harness.queue().printQueue().front().status, PrintQueueStatus::canceled);
}

}  // namespace
}  // namespace glimra::testing
