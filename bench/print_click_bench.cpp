#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/sheet_print_request.h"
#include "app/sheet_render_snapshot.h"
#include "event_loop_gap.h"
#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"
#include "printercontrol/controller_fixture.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"
#include "xvfb_probe.h"

namespace glimra {
namespace {

constexpr int kPhotos = 8;
const std::string kSerial = "S1-BENCH-0001";

// Eight phone photos, two across and four down, on the default cutting sheet, with a scripted
// printer on the USB bus that takes every job and finishes it: the sheet as the user prints it.
struct PhotoSheetToPrint {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  testing::VirtualClock clock;
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  testing::FakeUsbSource* usb = nullptr;
  std::unique_ptr<PrintController> controller;
  WorkerPool worker{QStringLiteral("print")};
  std::unique_ptr<SidecarBridge> bridge;

  // `onTheMainThread`: the sheet drawn and encoded within the click, as before the drawing
  // moved to a worker.
  explicit PhotoSheetToPrint(bool onTheMainThread) {
    bridge = std::make_unique<SidecarBridge>(
        [this, onTheMainThread](const AppState& sheet) -> QCoro::Task<PrintJobRequest> {
          if (onTheMainThread) return drawnAtOnce(sheet);
          return drawPrintRequest(sheet, worker);
        },
        clock);
    std::vector<Sticker> stickers;
    for (int i = 0; i < kPhotos; ++i) stickers.push_back(photoSticker(folder, i));
    PhotoSheet sheet = photoSheetOf(std::move(stickers), 2, {74, 70}, {140, 120}, {110, 82});
    state.setLibrary({sheet.group});
    state.setPlacements(std::move(sheet.placements));

    knownPrinters.trustSerial(kSerial);
    auto usbSource = std::make_unique<testing::FakeUsbSource>(clock);
    usb = usbSource.get();
    usb->printers.push_back({kSerial, "RevOdu S1"});
    usb->ports[kSerial].setup = [](testing::FakePrinter& printer) {
      printer.script({testing::PrinterFrame::busy(3018, testing::jobRecord(3, 3018)),
                      testing::PrinterFrame::busy(3031, testing::jobRecord(9))});
    };
    controller = std::make_unique<PrintController>(
        std::move(usbSource), std::make_unique<testing::FakeBLESource>(clock), defaults, clock);
    controller->startUSBMonitoring();
    controller->refreshDevices();
    bridge->attach(&state, controller.get());
    clock.settle();
  }

  static QCoro::Task<PrintJobRequest> drawnAtOnce(const AppState& sheet) {
    co_return printRequestOf(SheetRenderSnapshot::of(sheet));
  }

  bool finished(const Uuid& id) const {
    const auto& jobs = state.printQueue().printQueue();
    const auto job = std::find_if(jobs.begin(), jobs.end(),
                                  [&id](const PrintQueueJob& each) { return each.id == id; });
    return job != jobs.end() && isFinished(job->status);
  }
};

// Print pressed on a sheet of eight phone photos with the printer ready: the longest time the
// main thread took no event from the click until the printer had finished the job (goal: a
// frame's time). The printer's own waits pass in virtual time, 50 ms of it at each turn.
void printGapOnAPhotoSheet(benchmark::State& bench, PhotoSheetToPrint& sheet) {
  if (sheet.state.discoveredPrinters().empty()) {
    bench.SkipWithError("the printer was not found");
    return;
  }
  const DiscoveredDevice printer = sheet.state.discoveredPrinters().front();
  double longestGap = 0;
  double longestBusy = 0;
  for (auto _ : bench) {
    EventLoopGapProbe probe;
    sheet.state.printQueue().enqueuePrintJob(printer);
    const Uuid id = sheet.state.printQueue().printQueue().back().id;
    runEventLoopUntil([&sheet, &id] {
      sheet.clock.advance(std::chrono::milliseconds(50));
      return sheet.finished(id);
    });
    longestGap = std::max(longestGap, probe.longestGapMilliseconds());
    longestBusy = std::max(longestBusy, probe.longestBusyMilliseconds());
    if (sheet.state.printQueue().printQueue().back().status != PrintQueueStatus::done) {
      bench.SkipWithError(
          ("the job ended with " + sheet.state.printQueue().printQueue().back().statusMessage)
              .c_str());
      return;
    }
    // The next job's printer settles first.
    sheet.clock.advance(SidecarBridge::printerSettleDelay);
  }
  bench.counters["longest_gap_ms"] = longestGap;
  bench.counters["longest_busy_ms"] = longestBusy;
}

void BM_PrintGapOnAPhotoSheet(benchmark::State& bench) {
  static PhotoSheetToPrint sheet(false);
  printGapOnAPhotoSheet(bench, sheet);
}
BENCHMARK(BM_PrintGapOnAPhotoSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same with the sheet drawn and encoded within the click, as before it moved to a worker.
void BM_PrintGapOnAPhotoSheetDrawnInTheClick(benchmark::State& bench) {
  static PhotoSheetToPrint sheet(true);
  printGapOnAPhotoSheet(bench, sheet);
}
BENCHMARK(BM_PrintGapOnAPhotoSheetDrawnInTheClick)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Print & Cut pressed in the real main window under a virtual X server, on eight phone photos
// with a scripted printer: the most processor time the main thread spent in one turn of its
// event loop ("longest_busy_ms", goal under 40), the longest time between two turns
// ("longest_gap_ms", goal under 50) and its processor time over the second after the click
// ("cpu_first_second_ms"). Runs the probe beside the benchmarks; skipped without xvfb-run.
void BM_PrintClickInTheWindow(benchmark::State& bench, const char* windowSize) {
  double longestBusy = 0;
  double longestGap = 0;
  double firstSecond = 0;
  for (auto _ : bench) {
    const auto printed =
        runProbeUnderXvfb(bench, QStringLiteral("glimra_print_click_probe"), {windowSize});
    if (!printed) return;
    const QList<QByteArray> figures = printed->trimmed().split('\n').last().split(' ');
    if (figures.size() != 3) {
      bench.SkipWithError("the probe printed no figures");
      return;
    }
    longestBusy = std::max(longestBusy, figures[0].toDouble());
    longestGap = std::max(longestGap, figures[1].toDouble());
    firstSecond = std::max(firstSecond, figures[2].toDouble());
  }
  bench.counters["longest_busy_ms"] = longestBusy;
  bench.counters["longest_gap_ms"] = longestGap;
  bench.counters["cpu_first_second_ms"] = firstSecond;
}
BENCHMARK_CAPTURE(BM_PrintClickInTheWindow, small, "980x528")
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PrintClickInTheWindow, large, "1400x900")
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace glimra
