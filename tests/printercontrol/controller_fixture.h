#pragma once

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_defaults.h"
#include "printer/print_transport_error.h"
#include "printercontrol/ble_printer_source.h"
#include "printercontrol/print_controller.h"
#include "printercontrol/usb_printer_source.h"
#include "support/fake_printer.h"
#include "support/virtual_clock.h"
#include "support/virtual_time_runner.h"

namespace glimra::testing {

// Links a test can open: each open makes a new scripted printer, set up by the test. A
// second open while an earlier link is still open fails, as a second claim of the same USB
// printer does on Linux.
struct FakePort {
  std::function<void(FakePrinter&)> setup;
  std::vector<std::shared_ptr<FakePrinter>> opened;
};

inline std::shared_ptr<FakePrinter> openPort(FakePort& port, Clock& clock, bool ble) {
  for (const auto& link : port.opened) {
    if (!link->closed()) throw PrintTransportError::openFailed("Interface 2: Resource busy");
  }
  auto link = std::make_shared<FakePrinter>(clock, ble);
  if (port.setup) port.setup(*link);
  port.opened.push_back(link);
  return link;
}

// The USB bus as a test lays it out: printers attached, and their ports by exact serial.
class FakeUsbSource final : public UsbPrinterSource {
 public:
  explicit FakeUsbSource(Clock& clock) : clock_(clock) {}

  std::vector<UsbPrinterInfo> printers;
  std::map<std::string, FakePort> ports;
  std::vector<std::string> opened;
  bool hotplug = true;
  std::function<void()> attached;
  std::function<void()> detached;

  std::vector<UsbPrinterInfo> enumerate() override { return printers; }
  bool startMonitoring(std::function<void()> onAttach, std::function<void()> onDetach) override {
    if (!hotplug) return false;
    attached = std::move(onAttach);
    detached = std::move(onDetach);
    return true;
  }
  QCoro::Task<std::shared_ptr<PrintTransport>> open(std::string serial) override {
    opened.push_back(serial);
    const auto it = ports.find(serial);
    if (it == ports.end()) throw PrintTransportError::deviceNotFound();
    co_return openPort(it->second, clock_, false);
  }

 private:
  Clock& clock_;
};

// The Bluetooth LE side: a scanner the test reports through, serial lookups that take one
// virtual second, and links by peripheral identifier.
class FakeBLESource final : public BLEPrinterSource {
 public:
  explicit FakeBLESource(Clock& clock) : clock_(clock) {}

  Update update;
  int starts = 0;
  int restarts = 0;
  std::map<std::string, std::string> serials;  // what a lookup answers, by identifier
  std::vector<std::string> lookups;
  std::map<std::string, FakePort> ports;  // by peripheral identifier

  void report(const std::vector<RevOduBLEDevice>& devices) { update(devices); }

  void startScanner(Update onUpdate) override {
    ++starts;
    update = std::move(onUpdate);
  }
  void restartScanner() override { ++restarts; }
  QCoro::Task<std::optional<std::string>> serialNumber(std::string id) override {
    lookups.push_back(id);
    co_await clock_.sleep(std::chrono::seconds(1));
    const auto it = serials.find(id);
    if (it == serials.end()) co_return std::nullopt;
    co_return it->second;
  }
  QCoro::Task<std::shared_ptr<PrintTransport>> open(std::string id) override {
    const auto it = ports.find(id);
    if (it == ports.end()) throw PrintTransportError::openFailed("no peripheral " + id);
    co_return openPort(it->second, clock_, true);
  }

 private:
  Clock& clock_;
};

class ControllerFixture {
 protected:
  QTemporaryDir dir;
  UserDefaults defaults{dir.path() + "/defaults.json"};
  VirtualClock clock;
  FakeUsbSource* usb = nullptr;
  FakeBLESource* ble = nullptr;
  std::unique_ptr<PrintController> controller = makeController();

  std::unique_ptr<PrintController> makeController() {
    auto usbSource = std::make_unique<FakeUsbSource>(clock);
    auto bleSource = std::make_unique<FakeBLESource>(clock);
    usb = usbSource.get();
    ble = bleSource.get();
    return std::make_unique<PrintController>(std::move(usbSource), std::move(bleSource), defaults,
                                             clock);
  }

  FakePort& attachUsb(const std::string& serial, const std::string& name = "RevOdu S1") {
    usb->printers.push_back({serial, name});
    return usb->ports[serial];
  }

  FakePort& inReachBle(const std::string& id) { return ble->ports[id]; }

  std::vector<std::string> listedIDs() const {
    std::vector<std::string> ids;
    for (const DiscoveredDevice& device : controller->discoveredDevices()) ids.push_back(device.id);
    return ids;
  }
};

}  // namespace glimra::testing
