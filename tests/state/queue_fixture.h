#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/worker_pool.h"
#include "printercontrol/controller_fixture.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"

namespace glimra::testing {

// The whole print road in virtual time: a state, the dispatcher attached to a controller over
// fake USB and Bluetooth LE printers, and a request builder that stamps each print image with
// the number of placements on the sheet when it was built.
class QueueFixture : public ::testing::Test, protected ControllerFixture {
 protected:
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  PrintQueue& queue = state.printQueue();
  int requestsBuilt = 0;
  // When set, each request is handed through this worker, as the application draws the sheet
  // on one: a test that holds it acts while the sheet is being drawn.
  WorkerPool* drawingWorker = nullptr;
  SidecarBridge bridge{[this](const AppState& s) { return request(s); }, clock};

  // Status changes of every job, with the virtual time they happened at.
  struct Change {
    Uuid job;
    PrintQueueStatus status;
    Clock::TimePoint at;
  };
  std::vector<Change> changes;
  std::map<Uuid, PrintQueueStatus> lastStatus;
  std::map<std::string, int> mostRunningAtOnce;  // by endpoint ID

  QueueFixture() {
    QObject::connect(&queue, &PrintQueue::printQueueChanged, [this] { recordChanges(); });
  }

  void startUp() {
    controller->startUSBMonitoring();
    controller->startBLEScanning();
    controller->refreshDevices();
    bridge.attach(&state, controller.get());
    clock.settle();
  }

  // A printer that takes every job it is given and finishes it a few seconds later.
  static void finishesJobs(FakePrinter& printer) {
    printer.script(
        {PrinterFrame::busy(3018, jobRecord(3, 3018)), PrinterFrame::busy(3031, jobRecord(9))});
  }

  FakePort& usbPrinter(const std::string& serial) {
    FakePort& port = attachUsb(serial);
    port.setup = finishesJobs;
    return port;
  }

  DiscoveredDevice listed(const std::string& id) const {
    for (const auto& device : state.discoveredPrinters()) {
      if (device.id == id) return device;
    }
    ADD_FAILURE() << "no printer " << id;
    return {};
  }

  Uuid enqueue(const DiscoveredDevice& printer) {
    queue.enqueuePrintJob(printer);
    return queue.printQueue().back().id;
  }

  const PrintQueueJob& job(const Uuid& id) const {
    for (const auto& j : queue.printQueue()) {
      if (j.id == id) return j;
    }
    throw std::runtime_error("no such job");
  }

  void placeStickers(int count) {
    std::vector<Placement> placements(static_cast<std::size_t>(count));
    state.setPlacements(std::move(placements));
  }

  void run(std::chrono::milliseconds duration) {
    constexpr std::chrono::milliseconds step{100};
    for (std::chrono::milliseconds passed{0}; passed < duration; passed += step)
      clock.advance(step);
  }

  bool allFinished() const {
    for (const auto& j : queue.printQueue()) {
      if (isActive(j.status)) return false;
    }
    return true;
  }

  // Moves virtual time on in small steps until `done` holds or `limit` has passed; whether it
  // holds.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    constexpr std::chrono::milliseconds step{100};
    for (std::chrono::milliseconds passed{0}; passed < limit && !done(); passed += step) {
      clock.advance(step);
    }
    return done();
  }

  void runUntilAllFinished(std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    ASSERT_TRUE(runUntil([this] { return allFinished(); }, limit));
  }

  std::optional<Clock::TimePoint> when(const Uuid& id, PrintQueueStatus status) const {
    for (const auto& change : changes) {
      if (change.job == id && change.status == status) return change.at;
    }
    return std::nullopt;
  }

  static std::vector<std::string> messages(const PrintQueueJob& j) {
    std::vector<std::string> found;
    for (const auto& event : j.events) found.push_back(event.message);
    return found;
  }

  // What a print image carried: "sheet of N" for a sheet of N placements.
  static QByteArray stamp(std::size_t placements) {
    return "sheet of " + QByteArray::number(static_cast<qulonglong>(placements));
  }

 private:
  QCoro::Task<PrintJobRequest> request(const AppState& s) {
    PrintJobRequest job = requestOf(s);
    if (drawingWorker) co_return co_await drawingWorker->run([job] { return job; });
    co_return job;
  }

  PrintJobRequest requestOf(const AppState& s) {
    ++requestsBuilt;
    PrintJobRequest job;
    job.settings = {.sheetHeightMM = 177.8,
                    .knifePressure = 42,
                    .perfKnifePressure = 53,
                    .perfDashMM = 8,
                    .perfGapMM = 0.05,
                    .printOnly = false,
                    .sheetCopies = s.sheetSettings().sheetCopies};
    job.placements = s.placements();
    job.renderedJPGBase64 = base64Encode(stamp(s.placements().size()));
    job.cutSVGBase64 =
        base64Encode(R"(<svg xmlns="http://www.w3.org/2000/svg" width="288pt" height="504pt">
<path d="M108 216 L180 216 L180 288 L108 288 Z" stroke="#000000" fill="none"/></svg>)");
    return job;
  }

  void recordChanges() {
    std::map<std::string, int> running;
    for (const auto& j : queue.printQueue()) {
      const auto known = lastStatus.find(j.id);
      if (known == lastStatus.end() || known->second != j.status) {
        changes.push_back({j.id, j.status, clock.now()});
        lastStatus[j.id] = j.status;
      }
      if (j.status == PrintQueueStatus::running) ++running[j.printer.endpointID];
    }
    for (const auto& [endpoint, count] : running) {
      mostRunningAtOnce[endpoint] = std::max(mostRunningAtOnce[endpoint], count);
    }
  }
};

}  // namespace glimra::testing
