#pragma once

#include <QTemporaryDir>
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

// The USB bus as a test lays it out: printers attached, and the link each one opens to.
class FakeUsbSource final : public UsbPrinterSource {
 public:
  std::vector<UsbPrinterInfo> printers;
  std::map<std::string, std::shared_ptr<FakePrinter>> links;  // by exact serial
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
    const auto it = links.find(serial);
    if (it == links.end()) throw PrintTransportError::deviceNotFound();
    co_return it->second;
  }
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
  std::map<std::string, std::shared_ptr<FakePrinter>> links;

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
    const auto it = links.find(id);
    if (it == links.end()) throw PrintTransportError::openFailed("no peripheral " + id);
    co_return it->second;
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
    auto usbSource = std::make_unique<FakeUsbSource>();
    auto bleSource = std::make_unique<FakeBLESource>(clock);
    usb = usbSource.get();
    ble = bleSource.get();
    return std::make_unique<PrintController>(std::move(usbSource), std::move(bleSource), defaults,
                                             clock);
  }

  std::shared_ptr<FakePrinter> attachUsb(const std::string& serial,
                                         const std::string& name = "RevOdu S1") {
    usb->printers.push_back({serial, name});
    auto printer = std::make_shared<FakePrinter>(clock, false);
    usb->links[serial] = printer;
    return printer;
  }

  std::shared_ptr<FakePrinter> inReachBle(const std::string& id) {
    auto printer = std::make_shared<FakePrinter>(clock, true);
    ble->links[id] = printer;
    return printer;
  }

  std::vector<std::string> listedIDs() const {
    std::vector<std::string> ids;
    for (const DiscoveredDevice& device : controller->discoveredDevices()) ids.push_back(device.id);
    return ids;
  }
};

}  // namespace glimra::testing
