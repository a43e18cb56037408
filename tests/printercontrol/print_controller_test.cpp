/*
 * Drives PrintController through fake USB and Bluetooth sources and follows what it publishes: the
 * device list, the status, the selection and the links it opens. USB printers enter the list
 * through refreshes, Bluetooth ones through scanner reports, and both are merged by serial. Serial
 * lookups, the settle time after plugging in and the manual scan run on a virtual clock, so a test
 * advances time by hand to see the state before and after each of them. The last test builds the
 * controller with its production sources instead.
 */
#include "printercontrol/print_controller.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "controller_fixture.h"

namespace glimra {
namespace {

using testing::ControllerFixture;
using testing::FakePort;
using testing::runInVirtualTime;
using Transport = DiscoveredDevice::Transport;

class PrintControllerTest : public ::testing::Test, protected ControllerFixture {
 protected:
  // The closing refresh lists USB printers attached before this call. One attached later shows up
  // only after another refresh or a hot-plug event.
  void startUp() {
    controller->startUSBMonitoring();
    controller->startBLEScanning();
    controller->refreshDevices();
  }
};

TEST_F(PrintControllerTest, RefreshListsUsbPrintersAndLeavesIdleForGood) {
  EXPECT_EQ(controller->status(), PrintController::Status::idle());
  // A missing or blank serial gives an id made from the place in the USB list: entry 0 becomes
  // "revodu-0", entry 1 "revodu-1". "SN0004321\n" is trimmed, and its last four characters end the
  // name: "RevOdu S1-4321". The product names "Label maker" and "x" are replaced by "RevOdu S1",
  // while "RevOdu S1 Pro" is kept.
  usb->printers = {{std::nullopt, "RevOdu S1 Pro"}, {" \n", "Label maker"}, {"SN0004321\n", "x"}};
  QSignalSpy devicesChanged(controller.get(), &PrintController::discoveredDevicesChanged);
  controller->refreshDevices();
  controller->refreshDevices();  // published even when nothing changed
  EXPECT_EQ(devicesChanged.count(), 2);
  EXPECT_EQ(controller->status(), PrintController::Status::disconnected());

  const auto& devices = controller->discoveredDevices();
  ASSERT_EQ(devices.size(), 3U);
  // The list is in order of name, not in the order USB reported: "RevOdu S1" comes before "RevOdu
  // S1 Pro", and a space sorts before the hyphen of "RevOdu S1-4321".
  EXPECT_EQ(devices[0],
            (DiscoveredDevice{"revodu-1", "RevOdu S1", std::nullopt, Transport::usb, "revodu-1"}));
  EXPECT_EQ(devices[1], (DiscoveredDevice{"revodu-0", "RevOdu S1 Pro", std::nullopt, Transport::usb,
                                          "revodu-0"}));
  EXPECT_EQ(devices[2], (DiscoveredDevice{"SN0004321", "RevOdu S1-4321", "SN0004321",
                                          Transport::usb, "SN0004321"}));

  // No attached printer reports "revodu-0" as its serial.
  const auto outcome = runInVirtualTime(clock, controller->transport(devices[1]));
  EXPECT_EQ(outcome.error, PrintTransportError::deviceNotFound().description());
  EXPECT_EQ(usb->opened, std::vector<std::string>{"revodu-0"});
}

TEST_F(PrintControllerTest, TransportOpensTheWantedLinkAndChangesNothing) {
  const FakePort& usbPort = attachUsb("SN0001111");
  const FakePort& blePort = inReachBle("AA:BB:CC:DD:EE:01");
  startUp();
  ble->report({{"AA:BB:CC:DD:EE:01", "RevOdu S1", "SN0002222"}});
  // A copy, so the devices asked for below don't depend on the controller's own list.
  const auto before = controller->discoveredDevices();
  QSignalSpy statusChanged(controller.get(), &PrintController::statusChanged);
  QSignalSpy devicesChanged(controller.get(), &PrintController::discoveredDevicesChanged);

  const auto viaUsb = runInVirtualTime(clock, controller->transport(before[0]));
  const auto viaBle = runInVirtualTime(clock, controller->transport(before[1]));
  ASSERT_EQ(usbPort.opened.size(), 1U);
  ASSERT_EQ(blePort.opened.size(), 1U);
  EXPECT_EQ(viaUsb.value, usbPort.opened[0]);
  EXPECT_EQ(viaBle.value, blePort.opened[0]);
  // Only the endpoint differs from a listed printer. The open still fails, which shows that the
  // link is chosen by endpointID and not by id or serial.
  DiscoveredDevice gone = before[1];
  gone.endpointID = "AA:BB:CC:DD:EE:99";
  EXPECT_EQ(runInVirtualTime(clock, controller->transport(gone)).error,
            PrintTransportError::openFailed("no peripheral AA:BB:CC:DD:EE:99").description());
  EXPECT_EQ(statusChanged.count(), 0);
  EXPECT_EQ(devicesChanged.count(), 0);
}

TEST_F(PrintControllerTest, ScanReportsKeepLearntSerialsAndMergeIntoUsb) {
  attachUsb("SN0001234");
  startUp();
  // Differs from the USB serial in case and surrounding blanks, so the merge below works only if
  // both are evened out.
  ble->serials["AA:00:00:00:00:01"] = " sn0001234 \n";
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", std::nullopt},
               {"AA:00:00:00:00:02", "RevOdu S1", "SN0009999"}});
  // Until the lookup answers, nothing ties the first Bluetooth entry to the USB printer, so the
  // same printer is listed twice, once under its address.
  EXPECT_EQ(listedIDs(), (std::vector<std::string>{"AA:00:00:00:00:01", "SN0001234", "SN0009999"}));
  // Reports while the lookup runs start no second one.
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", std::nullopt},
               {"AA:00:00:00:00:02", "RevOdu S1", "SN0009999"}});
  // The second printer came with its serial and needs no lookup.
  EXPECT_EQ(ble->lookups, std::vector<std::string>{"AA:00:00:00:00:01"});

  clock.advance(std::chrono::seconds(1));
  // The learnt serial names the USB printer, which stays listed once, as USB.
  EXPECT_EQ(listedIDs(), (std::vector<std::string>{"SN0001234", "SN0009999"}));
  EXPECT_EQ(controller->discoveredDevices()[0].transport, Transport::usb);

  // A later report without serials keeps both learnt serials.
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", std::nullopt},
               {"AA:00:00:00:00:02", "RevOdu S1", std::nullopt}});
  EXPECT_EQ(listedIDs(), (std::vector<std::string>{"SN0001234", "SN0009999"}));
  EXPECT_EQ(ble->lookups.size(), 1U);
}

TEST_F(PrintControllerTest, FailedLookupIsRetriedAtTheNextReportAndLateAnswersAreDropped) {
  startUp();
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", std::nullopt}});
  clock.advance(std::chrono::seconds(1));  // the lookup gives nothing
  EXPECT_EQ(listedIDs(), std::vector<std::string>{"AA:00:00:00:00:01"});

  ble->serials["AA:00:00:00:00:01"] = "SN0001234";
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", std::nullopt}});
  // One lookup that gave nothing plus one new attempt. An empty answer is not remembered as final.
  EXPECT_EQ(ble->lookups.size(), 2U);
  // The second lookup is still running here. Its answer arrives during the next advance and must
  // not bring the entry back.
  ble->report({});  // gone before the answer
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(listedIDs().empty());
}

TEST_F(PrintControllerTest, ManualScanKeepsBlePrintersThroughEmptyReports) {
  startUp();
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", "SN0001234"}});
  // Started without being run to its end, so that reports can arrive in the middle of the scan.
  const auto scan = testing::start(controller->scanForPrinters());
  EXPECT_TRUE(controller->isForegroundScanning());
  // startUp() already has the scanner running, which accounts for the one start. The manual scan
  // restarts it rather than starting it a second time.
  EXPECT_EQ(ble->restarts, 1);
  EXPECT_EQ(ble->starts, 1);

  ble->report({});
  EXPECT_EQ(listedIDs(), std::vector<std::string>{"SN0001234"});
  // The scan lasts six seconds: still running at 5900 ms, finished at 6000 ms.
  clock.advance(std::chrono::milliseconds(5900));
  EXPECT_FALSE(scan->finished);
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(scan->finished);
  EXPECT_FALSE(controller->isForegroundScanning());

  // With the scan over, an empty report clears Bluetooth printers again.
  ble->report({});
  EXPECT_TRUE(listedIDs().empty());
}

TEST_F(PrintControllerTest, ManualScanStartsTheScannerWhenNoneRuns) {
  // startUp() is left out, so no scanner is running yet.
  runInVirtualTime(clock, controller->scanForPrinters());
  EXPECT_EQ(ble->starts, 1);
  EXPECT_EQ(ble->restarts, 0);
  EXPECT_EQ(controller->status(), PrintController::Status::disconnected());
}

TEST_F(PrintControllerTest, SelectionFollowsTheList) {
  attachUsb("SN0002222", "RevOdu S1");
  startUp();
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", "SN0001111"}});
  // The USB printer is preferred even though the Bluetooth one sorts first.
  EXPECT_EQ(controller->selectedDiagnosticsDeviceID(), "SN0002222");
  // A choice made by hand outlasts refreshes, even against the preference for USB, as long as that
  // printer is listed.
  controller->setSelectedDiagnosticsDeviceID("SN0001111");
  controller->refreshDevices();
  EXPECT_EQ(controller->selectedDiagnosticsDeviceID(), "SN0001111");

  ble->report({});
  EXPECT_EQ(controller->selectedDiagnosticsDeviceID(), "SN0002222");
  // Clearing the fake changes nothing by itself. The USB entry goes at the refresh, after the
  // Bluetooth printer is back to take over the selection.
  usb->printers.clear();
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", "SN0001111"}});
  controller->refreshDevices();
  EXPECT_EQ(controller->selectedDiagnosticsDeviceID(), "SN0001111");
  ble->report({});
  EXPECT_EQ(controller->selectedDiagnosticsDeviceID(), std::nullopt);
}

TEST_F(PrintControllerTest, HotPlugRefreshesAfterASettleTimeAndOnDetach) {
  startUp();
  attachUsb("SN0001234");
  usb->attached();
  // Attaching waits one second before the refresh: nothing at 900 ms, listed at 1000 ms. Detaching
  // further down refreshes at once, without the clock moving.
  clock.advance(std::chrono::milliseconds(900));
  EXPECT_TRUE(listedIDs().empty());
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(listedIDs(), std::vector<std::string>{"SN0001234"});

  usb->printers.clear();
  usb->detached();
  EXPECT_TRUE(listedIDs().empty());
  EXPECT_EQ(controller->selectedDiagnosticsDeviceID(), std::nullopt);
}

TEST_F(PrintControllerTest, WithoutHotPlugRefreshesStillFindUsbPrinters) {
  usb->hotplug = false;
  attachUsb("SN0001234");
  startUp();
  // No attach callback was registered, so the printer below can only come from the refresh in
  // startUp().
  EXPECT_FALSE(usb->attached);
  EXPECT_EQ(listedIDs(), std::vector<std::string>{"SN0001234"});
}

TEST_F(PrintControllerTest, OverrideNamesAPrinterOnEitherLink) {
  defaults.setText("printerDisplayNameOverridesJSON", R"({"SN0001234":"Studio"})");
  startUp();
  ble->serials["AA:00:00:00:00:01"] = "SN0001234";
  ble->report({{"AA:00:00:00:00:01", "RevOdu S1", std::nullopt}});
  // Overrides are keyed by serial, so the default name stays until the lookup answers.
  EXPECT_EQ(controller->discoveredDevices()[0].name, "RevOdu S1");
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(
      controller->discoveredDevices()[0],
      (DiscoveredDevice{"SN0001234", "Studio", "SN0001234", Transport::ble, "AA:00:00:00:00:01"}));
  // The same serial on USB takes over the entry. The id and "Studio" stay, while the transport and
  // endpoint change.
  attachUsb("SN0001234");
  controller->refreshDevices();
  EXPECT_EQ(controller->discoveredDevices()[0],
            (DiscoveredDevice{"SN0001234", "Studio", "SN0001234", Transport::usb, "SN0001234"}));
}

}  // namespace
}  // namespace glimra

namespace glimra {
namespace {

// The production controller on a machine without printers: libusb lists nothing, with or
// without hot-plug support. The Bluetooth scan is left off; it needs an adapter.
TEST(ProductionPrintControllerTest, StartsWithoutPrinters) {
  PrintController controller;
  controller.startUSBMonitoring();
  // Even a refresh that finds nothing moves the status from idle to disconnected.
  controller.refreshDevices();
  EXPECT_TRUE(controller.discoveredDevices().empty());
  EXPECT_EQ(controller.status(), PrintController::Status::disconnected());
  EXPECT_EQ(controller.selectedDiagnosticsDeviceID(), std::nullopt);
}

}  // namespace
}  // namespace glimra
