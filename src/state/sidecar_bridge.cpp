/*
 * Carries the controller's news into the application state and takes print jobs from the queue's
 * hooks to a printer worker. attach subscribes to the controller, and each status goes through
 * applyPrinterStatus, which also installs the hooks that call startJob and cancelJob. startJob
 * leads to prepareJob, which builds the request, stores it in queueRequests_ and has ensureWorker
 * start a worker if none serves the printer. A job's id sits in requestsBeingBuilt_ during the
 * build and its request in queueRequests_ afterwards. The coroutines check after a suspension that
 * the bridge still exists before they touch its members.
 */
#include "state/sidecar_bridge.h"

#include <algorithm>
#include <stdexcept>

#include "printer/print_transport_error.h"
#include "printer/revodu_client.h"
#include "printercontrol/device_naming.h"
#include "state/app_state.h"

namespace glimra {

SidecarBridge::SidecarBridge(RequestBuilder buildRequest, Clock& clock, QObject* parent)
    : QObject(parent), buildRequest_(std::move(buildRequest)), clock_(clock) {}

SidecarBridge::~SidecarBridge() = default;

// Attachment and mirroring

void SidecarBridge::attach(AppState* state, PrintController* controller) {
  appState_ = state;
  printerController_ = controller;
  disconnect(statusConnection_);
  disconnect(devicesConnection_);
  // With a null controller the call only ends the earlier subscription.
  if (!controller) return;

  // Each value is taken when it is published and handled from the event loop, in order. A
  // printer that came, or a status that changed, may be what a waiting job waits for.
  const auto deliverStatus = [this](PrintController::Status status) {
    // The bridge is the context object, so Qt drops the queued call if the bridge is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, status = std::move(status)] {
          applyPrinterStatus(status);
          wakeWaitingJobs();
        },
        Qt::QueuedConnection);
  };
  const auto deliverDevices = [this](std::vector<DiscoveredDevice> devices) {
    QMetaObject::invokeMethod(
        this,
        [this, devices = std::move(devices)] {
          if (appState_) appState_->setDiscoveredPrinters(mergeDiscoveredDevices(devices));
          wakeWaitingJobs();
        },
        Qt::QueuedConnection);
  };
  statusConnection_ = connect(controller, &PrintController::statusChanged, this,
                              [controller, deliverStatus] { deliverStatus(controller->status()); });
  devicesConnection_ =
      connect(controller, &PrintController::discoveredDevicesChanged, this,
              [controller, deliverDevices] { deliverDevices(controller->discoveredDevices()); });
  // The status is queued ahead of the devices, so the hooks are installed before the first list is
  // delivered.
  deliverStatus(controller->status());
  deliverDevices(controller->discoveredDevices());
}

void SidecarBridge::applyPrinterStatus(const PrintController::Status& status,
                                       const std::optional<std::string>& activeSerial) {
  using Kind = PrintController::Status::Kind;
  switch (status.kind) {
    case Kind::idle:
    case Kind::disconnected:
      if (appState_) {
        // A default PrinterState holds Disconnected, the first alternative of its variant.
        appState_->setPrinter(PrinterState{});
        // A scan refreshes the list, which publishes a status; the scan still runs.
        if (runningScans_ == 0) appState_->setIsScanningPrinters(false);
      }
      refreshDiscoveredPrinters();
      installAppStateHooks();
      return;
    case Kind::ready: {
      installAppStateHooks();
      // Refreshed first, because the lookup below reads the list back from the state.
      refreshDiscoveredPrinters();
      if (!appState_) return;
      const auto& printers = appState_->discoveredPrinters();
      if (activeSerial) {
        const auto printer = std::find_if(
            printers.begin(), printers.end(),
            [&activeSerial](const auto& device) { return device.serial == activeSerial; });
        // The named printer is not listed, so the printer shown stays as it was.
        if (printer == printers.end()) return;
        PrinterConnection via = UsbConnection{activeSerial};
        if (printer->transport == DiscoveredDevice::Transport::ble) {
          via = BleConnection{*activeSerial};
        }
        appState_->setPrinter(PrinterState{PrinterState::Connected{printer->name, via}});
      } else if (!printers.empty()) {
        // Without a serial to look for, the first printer of the merged list is shown; an empty
        // list leaves the shown printer unchanged.
        appState_->setPrinter(PrinterState{PrinterState::Connected{
            printers.front().name, UsbConnection{printers.front().serial}}});
      }
      return;
    }
    case Kind::error:
      if (appState_) appState_->setPrinter(PrinterState{});
      refreshDiscoveredPrinters();
      installAppStateHooks();
      if (appState_) {
        // Into the visible job's log mirror only: no job caused it.
        auto events = appState_->printQueue().jobEvents();
        events.push_back(JobEvent::make(JobEvent::Tag::error, "Printer error: " + status.text));
        appState_->printQueue().setJobEvents(std::move(events));
      }
      return;
  }
}

void SidecarBridge::refreshDiscoveredPrinters() {
  if (!appState_ || !printerController_) return;
  appState_->setDiscoveredPrinters(mergeDiscoveredDevices(printerController_->discoveredDevices()));
}

// Runs on each status handled above; assigning replaces the earlier hooks, so they do not pile up.
void SidecarBridge::installAppStateHooks() {
  if (!appState_) return;
  const QPointer<SidecarBridge> self(this);
  appState_->onScanPrinters = [self]() -> QCoro::Task<void> {
    if (self) co_await self->scanPrinters();
  };
  appState_->printQueue().onQueuePrintJob = [self](Uuid id) {
    if (self) self->startJob(id);
  };
  appState_->printQueue().onCancelPrintJob = [self](Uuid id) {
    if (self) self->cancelJob(id);
  };
}

std::vector<DiscoveredDevice> SidecarBridge::mergeDiscoveredDevices(
    const std::vector<DiscoveredDevice>& devices) {
  std::vector<DiscoveredDevice> withSerial;
  std::vector<DiscoveredDevice> withoutSerial;
  // Given a Bluetooth LE record of S1, a USB record of S1 and a device without a serial, the USB
  // record takes over the first one's slot and the result is USB S1, then the device without a
  // serial. Of two records with the same serial and transport, the first stays.
  for (const DiscoveredDevice& device : devices) {
    // An empty serial counts as none. Such devices cannot be told apart by serial, so each one is
    // kept.
    if (!device.serial || device.serial->empty()) {
      withoutSerial.push_back(device);
      continue;
    }
    const auto held =
        std::find_if(withSerial.begin(), withSerial.end(),
                     [&device](const auto& kept) { return kept.serial == device.serial; });
    if (held == withSerial.end()) {
      withSerial.push_back(device);
    } else if (held->transport == DiscoveredDevice::Transport::ble &&
               device.transport == DiscoveredDevice::Transport::usb) {
      *held = device;
    }
  }
  sortDiscoveredDevices(withSerial);
  withSerial.insert(withSerial.end(), withoutSerial.begin(), withoutSerial.end());
  return withSerial;
}

QCoro::Task<void> SidecarBridge::scanPrinters() {
  const QPointer<SidecarBridge> self(this);
  if (appState_) appState_->setIsScanningPrinters(true);
  // While this is above zero, an idle or disconnected status leaves the scanning flag set.
  ++runningScans_;
  // A local weak pointer, because the bridge and its member may be gone when the first scan
  // returns.
  const QPointer<PrintController> controller = printerController_;
  if (controller) co_await controller->scanForPrinters();
  if (controller) co_await controller->scanForPrinters();
  // The members are used from here on, so the bridge must still exist.
  if (!self) co_return;
  --runningScans_;
  if (printerController_) refreshDiscoveredPrinters();
  if (appState_) appState_->setIsScanningPrinters(false);
}

// Jobs

const PrintQueueJob* SidecarBridge::findJob(const Uuid& jobID) const {
  if (!appState_) return nullptr;
  const auto& queue = appState_->printQueue().printQueue();
  const auto job =
      std::find_if(queue.begin(), queue.end(),
                   [&jobID](const PrintQueueJob& candidate) { return candidate.id == jobID; });
  // Points into the queue itself, so it must not be used after the queue changes or across a
  // co_await.
  return job == queue.end() ? nullptr : &*job;
}

void SidecarBridge::startJob(const Uuid& jobID) {
  const PrintQueueJob* job = findJob(jobID);
  if (!job) return;
  // The state hands a waiting job out again whenever another job ends. Rendering it anew
  // would print whatever the sheet shows by then instead of what the user sent.
  if (queueRequests_.contains(jobID)) {
    ensureWorker(job->printer);
    return;
  }
  // insert reports false for an id already in the set, so a second call during the build does
  // nothing.
  if (!requestsBeingBuilt_.insert(jobID).second) return;
  // A QCoro task starts at once and runs on after its handle is dropped. The sheet is therefore
  // copied within this call, as RequestBuilder copies before its first suspension.
  prepareJob(jobID);
}

// Takes the id by value, since the coroutine can outlive the reference its caller holds.
QCoro::Task<void> SidecarBridge::prepareJob(Uuid jobID) {
  const QPointer<SidecarBridge> self(this);
  // Taken with the sheet: the media may change while it is drawn.
  const bool supportsCut = appState_->sheetSupportsCut();
  std::optional<PrintJobRequest> request;
  std::optional<std::string> failure;
  try {
    request = co_await buildRequest_(*appState_);
    // Thrown into the catch below, so an empty sheet fails the job the same way as an error from
    // the builder.
    if (request->placements.empty()) {
      throw PrintTransportError::badResponse(std::string("No file-backed ") +
                                             (supportsCut ? "stickers" : "images") +
                                             " on sheet - nothing to send to printer");
    }
  } catch (const std::exception& error) {
    // Only noted here; the job can be failed once the bridge and the job are known to exist still.
    failure = error.what();
  }
  if (!self) co_return;
  // Cleared on success and failure alike, before the early returns below, or the job could never
  // be built again.
  requestsBeingBuilt_.erase(jobID);
  // Canceled, or its document gone, while the sheet was drawn: the request is not wanted.
  const PrintQueueJob* job = findJob(jobID);
  if (!job || job->status != PrintQueueStatus::queued) co_return;
  if (failure) {
    appState_->printQueue().failPrintJob(jobID, std::runtime_error(*failure));
    co_return;
  }
  // Copied because updatePrintJob changes the queue that job points into.
  const DiscoveredDevice printer = job->printer;
  const std::string summary =
      sendingSummaryText(request->placements.size(), request->settings.sheetCopies, supportsCut);
  // Stored before the worker is ensured, because a worker takes only queued jobs that have a
  // request.
  queueRequests_.insert_or_assign(jobID, std::move(*request));
  appState_->printQueue().updatePrintJob(jobID, [&summary](PrintQueueJob& queued) {
    queued.events.push_back(JobEvent::make(JobEvent::Tag::info, summary));
  });
  ensureWorker(printer);
}

void SidecarBridge::ensureWorker(const DiscoveredDevice& printer) {
  if (workerFor(printer)) return;
  const std::string key = printer.printerKey();
  // Registered before the worker runs, because the coroutine starts executing inside the call
  // below.
  printerWorkers_.emplace(key, printer);
  runPrinterWorker(key, printer);
}

std::string SidecarBridge::sendingSummaryText(std::size_t count, std::int64_t copies,
                                              bool supportsCut) {
  // One item and one copy without cutting give "Sending 1 image, 1 sheet copy...".
  std::string items = std::to_string(count) + (supportsCut ? " sticker" : " image");
  if (count != 1) items += "s";
  return "Sending " + items + ", " + std::to_string(copies) + " sheet " +
         (copies == 1 ? "copy" : "copies") + "...";
}

void SidecarBridge::cancelJob(const Uuid& jobID) {
  if (const auto wait = retryWaits_.find(jobID); wait != retryWaits_.end()) wait->second.cancel();
  std::shared_ptr<RevOduClient> client;
  // The shared pointer is copied so that the client lives until the queued cancel runs, even if
  // its map entry goes first.
  if (const auto it = activeClients_.find(jobID); it != activeClients_.end()) client = it->second;
  // Erased with or without a client, since a job waiting for its turn has only its request. A job
  // still being built has none yet; prepareJob discards its result once the job is no longer
  // queued.
  queueRequests_.erase(jobID);
  if (!client) return;
  // From the event loop: whoever cancels finishes marking the job before the client's
  // failure comes back.
  QMetaObject::invokeMethod(
      this, [client] { client->cancel(); }, Qt::QueuedConnection);
}

void SidecarBridge::startVisibleJob() {
  if (!appState_) return;
  if (const auto id = appState_->printQueue().visiblePrintJobID()) startJob(*id);
}

void SidecarBridge::cancelVisibleJob() {
  if (!appState_) return;
  if (const auto id = appState_->printQueue().visiblePrintJobID()) cancelJob(*id);
}

}  // namespace glimra
