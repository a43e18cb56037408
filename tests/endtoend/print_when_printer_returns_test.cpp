/*
 * Runs a whole print job against a printer that vanishes between the press of Print and the job's
 * first question to it. The sheet is drawn in real time, so QTest waits for that, while the
 * printer's waits pass on the harness's clock through runUntil. The job has to stay queued while
 * the printer is gone, and finish once it is back.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "app_harness.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"
#include "support/event_wait.h"
#include "support/held_workers.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";
const std::string kSerial = "S1-E2E-0003";

TEST(EndToEnd, AJobWaitingForASwitchedOffPrinterStartsAsItIsPluggedInAgain) {
  AppHarness harness;
  harness.plugInPrinter(kSerial);
  harness.importIntoLibrary({kPhotoFolder + "coffee.png"});
  harness.placeOnSheet("coffee");

  // Switched off after it was chosen, before the job first asks it.
  auto held = std::make_unique<HeldSerialWorker>(harness.app().printWorker());
  harness.pressPrint();
  ASSERT_EQ(harness.queue().printQueue().size(), 1U);
  const Uuid id = harness.queue().printQueue().front().id;
  // The worker is still held, so the printer is gone before a drawn sheet can exist; releasing
  // first would let the two race.
  harness.unplugPrinter(kSerial);
  held->release();
  ASSERT_TRUE(QTest::qWaitFor(
      [&harness, &id] {
        harness.settle();
        return harness.app().bridge().holdsRequest(id);
      },
      kEventWaitCapMs))
      << "the sheet was not drawn";
  const auto status = [&harness] { return harness.queue().printQueue().front().status; };

  // False is the pass here: 65 s go by and the job never leaves the queued state.
  EXPECT_FALSE(harness.runUntil([&] { return status() != PrintQueueStatus::queued; }, 65s));
  const auto& events = harness.queue().printQueue().front().events;
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const JobEvent& event) {
    return event.message.starts_with("Waiting for printer to become ready: ");
  }));

  const Clock::TimePoint pluggedIn = harness.now();
  harness.plugInPrinter(kSerial);
  std::optional<Clock::TimePoint> started;
  EXPECT_TRUE(harness.runUntil([&] {
    // Taken inside the condition, so it is the moment the change is first seen.
    if (status() != PrintQueueStatus::queued) started = harness.now();
    return started.has_value();
  }));
  ASSERT_TRUE(started);
  // Listed once the device has settled, then asked at once: two idle polls and it runs.
  EXPECT_LE(*started - pluggedIn,
            PrintController::kAttachSettleTime + SidecarBridge::printerReadyRetryDelay + 200ms);
  EXPECT_TRUE(harness.runUntil([&] { return status() == PrintQueueStatus::done; }))
      << "the job did not finish";
}

}  // namespace
}  // namespace glimra::testing
