/*
 * Keeps one list of printers fed from two sides: USB printers are enumerated anew on a refresh,
 * while Bluetooth LE reports are kept in btDevices_ between refreshes. Both become
 * DiscoveredDevice values and go out through publishDevices(), after which the diagnostics
 * selection is checked against the new list. Serials missing from Bluetooth LE reports are looked
 * up in the background and merged in when they arrive. Work that outlives its call holds a
 * QPointer to the controller and tests it before touching members again.
 */
#include "printercontrol/print_controller.h"

#include <QPointer>

#include "platform/ascii_text.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "printer/print_transport.h"
#include "printer/print_transport_error.h"
#include "printercontrol/device_naming.h"
#include "printercontrol/libusb_printer_source.h"
#include "printercontrol/qt_ble_printer_source.h"

namespace glimra {

PrintController::PrintController(QObject* parent)
    : PrintController(std::make_unique<LibusbPrinterSource>(),
                      std::make_unique<QtBLEPrinterSource>(), UserDefaults::standard(),
                      Clock::system(), parent) {}

PrintController::PrintController(std::unique_ptr<UsbPrinterSource> usb,
                                 std::unique_ptr<BLEPrinterSource> ble, UserDefaults& defaults,
                                 Clock& clock, QObject* parent)
    : QObject(parent),
      usb_(std::move(usb)),
      ble_(std::move(ble)),
      defaults_(defaults),
      clock_(clock) {}

PrintController::~PrintController() = default;

void PrintController::setStatus(Status status) {
  status_ = std::move(status);
  emit statusChanged();
}

void PrintController::publishDevices(std::vector<DiscoveredDevice> devices) {
  discoveredDevices_ = dedupeDevices(devices);
  emit discoveredDevicesChanged();
}

void PrintController::setSelectedDiagnosticsDeviceID(std::optional<std::string> id) {
  selectedID_ = std::move(id);
  emit selectedDiagnosticsDeviceIDChanged();
}

void PrintController::setForegroundScanning(bool scanning) {
  isForegroundScanning_ = scanning;
  emit isForegroundScanningChanged();
}

DiscoveredDevice PrintController::usbDevice(const UsbPrinterInfo& info,
                                            std::size_t position) const {
  const auto serial = cleanSerial(info.serial);
  // Without a serial the place in the enumeration makes the id: the second printer, at position 1,
  // becomes revodu-1. Such an id holds only as long as the order does.
  const std::string id = serial.value_or("revodu-" + std::to_string(position));
  return {id, printerDisplayName(defaults_, serial, info.name), serial,
          DiscoveredDevice::Transport::usb, id};
}

DiscoveredDevice PrintController::bleDevice(const BTDeviceInfo& info) const {
  const auto serial = cleanSerial(info.serial);
  // The id is the serial once one is known, as it is for USB; the endpoint id stays the scanner's,
  // which transport() needs to open the link.
  return {serial.value_or(info.id), printerDisplayName(defaults_, serial, info.name), serial,
          DiscoveredDevice::Transport::ble, info.id};
}

// USB monitoring

void PrintController::startUSBMonitoring() {
  if (usbMonitoring_) return;
  // Without hot-plug support printers are still found by every refresh.
  usbMonitoring_ =
      usb_->startMonitoring([this] { handleUSBAttach(); }, [this] { handleUSBDetach(); });
}

void PrintController::handleUSBAttach() {
  // A printer just plugged in needs a moment before its descriptors can be read.
  QPointer self(this);
  clock_.schedule(kAttachSettleTime, [self] {
    if (self) self->refreshDevices();
  });
}

void PrintController::handleUSBDetach() {
  refreshDevices();
  reconcileDiagnosticsSelection();
}

void PrintController::refreshDevices() {
  std::vector<DiscoveredDevice> devices;
  const std::vector<UsbPrinterInfo> printers = usb_->enumerate();
  for (std::size_t i = 0; i < printers.size(); ++i) devices.push_back(usbDevice(printers[i], i));
  for (const BTDeviceInfo& info : btDevices_) devices.push_back(bleDevice(info));
  publishDevices(std::move(devices));
  reconcileDiagnosticsSelection();
  setStatus(Status::disconnected());
}

// Bluetooth LE

void PrintController::startBLEScanning() {
  if (bleScannerStarted_) return;
  bleScannerStarted_ = true;
  QPointer self(this);
  ble_->startScanner([self](const std::vector<RevOduBLEDevice>& devices) {
    if (self) self->handleBLEScanUpdate(devices);
  });
}

void PrintController::handleBLEScanUpdate(const std::vector<RevOduBLEDevice>& devices) {
  // Only an empty report during a manual scan is ignored. With A and B known, it leaves both
  // listed; a report of B alone drops A even then, and an empty report outside a scan clears the
  // Bluetooth LE printers.
  const bool keep = devices.empty() && preservingDevicesDuringManualScan_ && !btDevices_.empty();
  if (!keep) {
    std::vector<BTDeviceInfo> updated;
    for (const RevOduBLEDevice& device : devices) {
      std::optional<std::string> serial = device.serial;
      if (!serial) {
        // A serial once learnt survives reports that lack it.
        for (const BTDeviceInfo& known : btDevices_) {
          if (known.id == device.id) {
            serial = known.serial;
            break;
          }
        }
      }
      updated.push_back({device.id, device.name, serial});
    }
    btDevices_ = std::move(updated);
  }
  mergeBLEDevices();
  resolveMissingBLESerials();
}

// USB entries are carried over from the published list, so a Bluetooth LE report costs no USB
// enumeration.
void PrintController::mergeBLEDevices() {
  std::vector<DiscoveredDevice> devices;
  for (const DiscoveredDevice& device : discoveredDevices_) {
    if (device.transport == DiscoveredDevice::Transport::usb) devices.push_back(device);
  }
  for (const BTDeviceInfo& info : btDevices_) devices.push_back(bleDevice(info));
  publishDevices(std::move(devices));
  reconcileDiagnosticsSelection();
}

void PrintController::resolveMissingBLESerials() {
  // Copied first: a lookup answered from the cache may finish before this loop does.
  std::vector<std::string> missing;
  for (const BTDeviceInfo& info : btDevices_) {
    if (!info.serial && !bleSerialResolutionInFlight_.contains(info.id)) missing.push_back(info.id);
  }
  for (std::string& id : missing) {
    // Marked before the call: the task starts running at once and may erase the id before it
    // returns, and a mark set afterwards would then block later lookups.
    bleSerialResolutionInFlight_.insert(id);
    resolveSerial(std::move(id));
  }
}

QCoro::Task<void> PrintController::resolveSerial(std::string id) {
  QPointer self(this);
  const std::optional<std::string> serial = co_await ble_->serialNumber(id);
  if (!self) co_return;
  // Unmarked before the text is looked at, so a blank answer leaves the printer open to another
  // lookup at the next report or scan.
  bleSerialResolutionInFlight_.erase(id);
  const std::string trimmed = std::string(trimAsciiSpace(serial.value_or("")));
  if (trimmed.empty()) co_return;
  // The printer may have left the list while it was asked.
  for (BTDeviceInfo& info : btDevices_) {
    if (info.id != id) continue;
    info.serial = trimmed;
    // Returning right after this matters: the merge emits signals, and a handler could change
    // btDevices_ under the loop.
    mergeBLEDevices();
    co_return;
  }
}

QCoro::Task<void> PrintController::scanForPrinters() {
  QPointer self(this);
  setForegroundScanning(true);
  // Set before the restart, since an empty report after it would otherwise clear the Bluetooth LE
  // printers.
  preservingDevicesDuringManualScan_ = true;
  bleSerialResolutionInFlight_.clear();
  if (bleScannerStarted_) {
    ble_->restartScanner();
  } else {
    startBLEScanning();
  }
  mergeBLEDevices();
  resolveMissingBLESerials();
  refreshDevices();
  co_await clock_.sleep(kManualScanDuration, *this);
  if (!self) co_return;
  // From here an empty report clears the Bluetooth LE printers again; those kept so far stay until
  // the next report.
  preservingDevicesDuringManualScan_ = false;
  setForegroundScanning(false);
  mergeBLEDevices();
  resolveMissingBLESerials();
}

// Diagnostics selection

void PrintController::reconcileDiagnosticsSelection() {
  // A selection that is still listed stays, even if a preferred printer has appeared. Otherwise it
  // moves to the preferred one, or to none when the list is empty.
  if (selectedID_) {
    for (const DiscoveredDevice& device : discoveredDevices_) {
      if (device.id == *selectedID_) return;
    }
  }
  const auto preferred = preferredDiagnosticsDevice();
  setSelectedDiagnosticsDeviceID(preferred ? std::optional(preferred->id) : std::nullopt);
}

std::optional<DiscoveredDevice> PrintController::preferredDiagnosticsDevice() const {
  for (const DiscoveredDevice& device : discoveredDevices_) {
    if (device.transport == DiscoveredDevice::Transport::usb) return device;
  }
  if (discoveredDevices_.empty()) return std::nullopt;
  return discoveredDevices_.front();
}

// Links

QCoro::Task<std::shared_ptr<PrintTransport>> PrintController::transport(DiscoveredDevice device) {
  // Bluetooth LE opens by endpoint id, since the id may have become the serial; USB opens by
  // serial, or by the positional id when there is none.
  if (device.transport == DiscoveredDevice::Transport::ble) {
    co_return co_await ble_->open(device.endpointID);
  }
  co_return co_await usb_->open(device.serial.value_or(device.endpointID));
}

}  // namespace glimra
