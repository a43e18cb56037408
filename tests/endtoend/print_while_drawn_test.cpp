#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "app_harness.h"
#include "platform/base64.h"
#include "state/app_state.h"
#include "state/print_request_builder.h"
#include "state/sidecar_bridge.h"
#include "support/event_wait.h"
#include "support/held_workers.h"

namespace glimra::testing {
namespace {

const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";
const std::string kSerial = "S1-E2E-0002";

// The print image the printer was sent last.
QByteArray printedImage(const FakePort& port) {
  for (auto link = port.opened.rbegin(); link != port.opened.rend(); ++link) {
    for (auto upload = (*link)->uploads().rbegin(); upload != (*link)->uploads().rend(); ++upload)
      if (upload->data.startsWith("\xFF\xD8")) return upload->data;
  }
  return {};
}

TEST(EndToEnd, PrintDrawsTheSheetWhileTheWindowGoesOn) {
  AppHarness harness;
  harness.plugInPrinter(kSerial);
  harness.importIntoLibrary({kPhotoFolder + "chelsea.png", kPhotoFolder + "coffee.png"});
  harness.placeOnSheet("chelsea");
  harness.placeOnSheet("coffee");
  // What the click drew on the spot before the drawing moved to a worker.
  const PrintJobRequest onTheSpot = buildPrintRequest(sheetRenderInputs(harness.state()));
  ASSERT_TRUE(onTheSpot.renderedJPGBase64);

  auto held = std::make_unique<HeldSerialWorker>(harness.app().printWorker());
  harness.pressPrint();
  ASSERT_EQ(harness.queue().printQueue().size(), 1U);
  const Uuid id = harness.queue().printQueue().front().id;
  EXPECT_FALSE(harness.app().bridge().holdsRequest(id)) << "the click drew the sheet itself";
  EXPECT_TRUE(harness.queue().showProgress());
  EXPECT_EQ(harness.queue().jobPhase(), JobPhase::prepare);

  // The window's event loop turns while the sheet waits to be drawn: a timer fires.
  bool fired = false;
  QTimer::singleShot(0, [&fired] { fired = true; });
  EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }, kEventWaitCapMs));
  EXPECT_TRUE(harness.app().bridge().buildsRequest(id));

  held->release();
  // The drawing takes real time, on a busy machine seconds; the printer's waits virtual time.
  ASSERT_TRUE(QTest::qWaitFor(
      [&harness, &id] {
        harness.settle();
        return !harness.app().bridge().buildsRequest(id);
      },
      kEventWaitCapMs));
  EXPECT_TRUE(harness.runUntil([&harness] {
    return harness.queue().printQueue().front().status == PrintQueueStatus::done;
  })) << "the job did not finish";
  EXPECT_EQ(printedImage(harness.printerPort(kSerial)),
            base64Decode(*onTheSpot.renderedJPGBase64).value_or(QByteArray()))
      << "the job printed another picture than the sheet drawn on the spot";
}

}  // namespace
}  // namespace glimra::testing
