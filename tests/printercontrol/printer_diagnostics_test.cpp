/*
 * Exercises the diagnostics read from the chosen device to the finished snapshot.
 * refreshDiagnostics() takes the current diagnostics device, waits if a job holds it, opens its
 * link, sends the get-prop requests followed by ribbon-info, big-data and get-job-id-list, and
 * sorts the replies into connection, identity, status and raw rows. Fake printers answer from
 * tables or fail on cue, and they record the commands they receive. A serial found in a reply also
 * flows back into the device list and the selection. The last two tests check the label and text
 * helpers directly.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "controller_fixture.h"
#include "printercontrol/diagnostic_labels.h"
#include "printercontrol/print_controller.h"
#include "printercontrol/printer_properties.h"

namespace glimra {
namespace {

using testing::ControllerFixture;
using testing::FakePort;
using testing::FakePrinter;
using testing::Fault;
using testing::runInVirtualTime;
using Transport = DiscoveredDevice::Transport;

// Reduces rows to label and value, in order, so that a whole section can be compared with one
// list.
std::vector<std::pair<std::string, std::string>> rows(const std::vector<DiagnosticRow>& list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const DiagnosticRow& row : list) pairs.emplace_back(row.label, row.value);
  return pairs;
}

// A printer that answers get-prop from a table of properties, by name, in the shape the
// test chooses.
void answerFrom(FakePrinter& printer, json::Value properties) {
  // The table is captured by value because the printer calls this long after answerFrom() has
  // returned.
  printer.answer = [properties](const FakePrinter::Command& command) -> std::optional<json::Value> {
    // Requests with extra arguments, such as ribbon-info with its spec-type, also use the method
    // get-prop. They are left out here, so the table covers plain property reads only.
    if (command.method != "get-prop" || command.extra) return std::nullopt;
    json::Value result = json::Value::object();
    for (const auto& name : command.params) {
      // A property that isn't in the table is left out of the reply instead of being sent as null.
      if (properties.contains(name.get<std::string>())) result[name] = properties[name];
    }
    return json::Value{{"result", result}};
  };
}

// Numbers and texts are mixed on purpose, since both must lead to the same kind of row. Of the
// eleven properties the controller asks for, sn-pcba and hardware-revision are missing, so they
// get no row either. The serial's line break must be trimmed.
const json::Value kIdlePrinter{
    {"model", "  "},  // blanks only: no Model row
    {"mac-address", "00:11:22:33:44:55"},
    {"serial-number", "ABC12345\n"},
    {"firmware-revision", "1.2.3"},
    {"media-size", "5013"},
    {"auto-off-interval", 1800},
    {"printer-state", "20"},
    {"printer-sub-state", 2000},
    {"printer-state-alerts", ""},
};

class PrinterDiagnosticsTest : public ::testing::Test, protected ControllerFixture {};

TEST_F(PrinterDiagnosticsTest, NoPrinterToAsk) {
  QSignalSpy loading(controller.get(), &PrintController::diagnosticsLoadingChanged);
  runInVirtualTime(clock, controller->refreshDiagnostics());
  EXPECT_EQ(controller->diagnosticsError(), "Printer not connected");
  EXPECT_EQ(controller->diagnosticsSnapshot(), std::nullopt);
  // Without a device the read ends before loading begins, so the flag doesn't even flicker.
  EXPECT_EQ(loading.count(), 0);
}

TEST_F(PrinterDiagnosticsTest, UsbPrinterThatIsGoneFailsToOpen) {
  usb->printers = {{"SN0001234", "RevOdu S1"}};  // listed, but its link cannot be found
  controller->refreshDevices();
  runInVirtualTime(clock, controller->refreshDiagnostics());
  EXPECT_EQ(controller->diagnosticsError(),
            "Open failed: RevOdu printer not found. Check the USB cable and try again.");
  EXPECT_EQ(controller->diagnosticsSnapshot(), std::nullopt);
  EXPECT_FALSE(controller->diagnosticsLoading());
}

TEST_F(PrinterDiagnosticsTest, AReadWaitsUntilEveryJobHoldingThePrinterLetsGo) {
  usb->printers = {{"SN0001234", "RevOdu S1"}};
  usb->ports["SN0001234"].setup = [](FakePrinter& printer) { answerFrom(printer, kIdlePrinter); };
  controller->refreshDevices();
  const DiscoveredDevice printer = *controller->diagnosticsDevice();
  // Two holds on one printer. Each is released when its optional is reset, and the printer is free
  // only after both are gone.
  std::optional<PrintController::JobHold> job = controller->holdForJob(printer);
  std::optional<PrintController::JobHold> next = controller->holdForJob(printer);

  // Returns while the printer is still held: the read is put off, not failed, so there is neither
  // an error nor a snapshot, and loading stays off.
  runInVirtualTime(clock, controller->refreshDiagnostics());
  EXPECT_TRUE(controller->diagnosticsWaitForJob());
  EXPECT_TRUE(usb->opened.empty()) << "the read took the link the job holds";
  EXPECT_EQ(controller->diagnosticsError(), std::nullopt);
  EXPECT_EQ(controller->diagnosticsSnapshot(), std::nullopt);
  EXPECT_FALSE(controller->diagnosticsLoading());

  job.reset();
  // Gives a deferred read time to start, so that the check below would catch one that begins too
  // early.
  clock.advance(std::chrono::seconds(5));
  EXPECT_TRUE(usb->opened.empty()) << "another job still holds the printer";
  // Releasing the last hold starts the deferred read. Nobody calls refreshDiagnostics() again.
  next.reset();
  clock.advance(std::chrono::seconds(5));
  EXPECT_FALSE(controller->diagnosticsWaitForJob());
  EXPECT_EQ(usb->opened.size(), 1U);
  EXPECT_TRUE(controller->diagnosticsSnapshot());
  EXPECT_EQ(controller->diagnosticsError(), std::nullopt);
}

TEST_F(PrinterDiagnosticsTest, UsbReadFillsEveryRowAndLearnsTheSerial) {
  usb->printers = {{std::nullopt, "RevOdu S1"}};
  // Keyed by "revodu-0" because a printer without a serial is opened by the id made from its list
  // position.
  usb->ports["revodu-0"].setup = [](FakePrinter& printer) { answerFrom(printer, kIdlePrinter); };
  controller->refreshDevices();
  runInVirtualTime(clock, controller->refreshDiagnostics());

  ASSERT_TRUE(controller->diagnosticsSnapshot());
  const DiagnosticsSnapshot& snapshot = *controller->diagnosticsSnapshot();
  EXPECT_EQ(controller->diagnosticsError(), std::nullopt);
  EXPECT_FALSE(controller->diagnosticsLoading());
  // The connection rows show the device as the refresh received it.
  EXPECT_EQ(rows(snapshot.connection),
            (std::vector<std::pair<std::string, std::string>>{{"Name", "RevOdu S1"},
                                                              {"Transport", "USB"},
                                                              {"Identifier", "ABC12345"},
                                                              {"Transport endpoint", "revodu-0"}}));
  // No Model row for the blank model, and none for the two properties the printer left out.
  EXPECT_EQ(rows(snapshot.identity),
            (std::vector<std::pair<std::string, std::string>>{{"Serial number", "ABC12345"},
                                                              {"MAC address", "00:11:22:33:44:55"},
                                                              {"Firmware", "1.2.3"}}));
  // Each value is shown as a label with the raw value in brackets, whether it arrived as text
  // ("20") or as a number (2000). 1800 seconds make 30 minutes, and an empty alert list reads
  // "None ()".
  EXPECT_EQ(rows(snapshot.status), (std::vector<std::pair<std::string, std::string>>{
                                       {"Printer state", "Idle (20)"},
                                       {"Printer sub-state", "Idle (2000)"},
                                       {"Printer alerts", "None ()"},
                                       {"Media size", "4 x 7 (5013)"},
                                       {"Auto-off interval", "30 minutes (1800)"}}));
  EXPECT_EQ(snapshot.autoOffInterval, 1800);
  std::vector<std::string> rawLabels;
  for (const auto& row : snapshot.raw) rawLabels.push_back(row.label);
  // One raw row for each request sent, in sending order. Over USB all properties share the single
  // get-prop row.
  EXPECT_EQ(rawLabels,
            (std::vector<std::string>{"get-prop", "ribbon-info", "big-data", "get-job-id-list"}));

  const auto& link = *usb->ports["revodu-0"].opened.at(0);
  // The read must give its link back when it is done.
  EXPECT_TRUE(link.closed());
  ASSERT_EQ(link.commands().size(), 4U);
  EXPECT_EQ(link.commands()[0].params.size(), 11U);  // one request over USB
  EXPECT_EQ(link.commands()[1].params, json::Value::array({"ribbon-info"}));
  EXPECT_EQ(link.commands()[1].extra, (json::Value{{"spec-type", 1}}));
  EXPECT_EQ(link.commands()[3].method, "get-job-id-list");
  EXPECT_EQ(link.commands()[3].params, json::Value::object());

  // The trimmed serial becomes the id, and its last four characters end the name: ABC12345 gives
  // "RevOdu S1-2345". The endpoint stays "revodu-0", the key the port is opened by. The Name row
  // of the snapshot above still has the earlier name.
  EXPECT_EQ(
      controller->discoveredDevices().at(0),
      (DiscoveredDevice{"ABC12345", "RevOdu S1-2345", "ABC12345", Transport::usb, "revodu-0"}));
  EXPECT_EQ(controller->selectedDiagnosticsDeviceID(), "ABC12345");
}

TEST_F(PrinterDiagnosticsTest, ArrayResultsAnswerByPosition) {
  // Eleven values in the order the properties are requested. Without keys, position alone tells
  // what each one means.
  const json::Value plain = json::Value::array(
      {"RevOdu S1", "mac", "SN1", "pcba", "fw", "hw", "5013", "abc", "20", "2000", "5001,9999"});
  // The second shape is a list of objects with one key each, such as {"model": "RevOdu S1"}, and
  // covers the first three properties only.
  json::Value objects = json::Value::array();
  const std::vector<std::string> names{"model", "mac-address", "serial-number"};
  for (std::size_t i = 0; i < names.size(); ++i) objects.push_back({{names[i], plain[i]}});

  for (const json::Value& result : {plain, objects}) {
    SCOPED_TRACE(result.dump());
    // A new controller for each shape, so that nothing left from the first round can satisfy the
    // checks of the second.
    auto fresh = makeController();
    controller = std::move(fresh);
    usb->printers = {{"SN1", "RevOdu S1"}};
    usb->ports["SN1"].setup = [result](FakePrinter& printer) {
      printer.answer = [result](const FakePrinter::Command& command) -> std::optional<json::Value> {
        if (command.method != "get-prop" || command.extra) return std::nullopt;
        return json::Value{{"result", result}};
      };
    };
    controller->refreshDevices();
    runInVirtualTime(clock, controller->refreshDiagnostics());
    const auto& snapshot = *controller->diagnosticsSnapshot();
    EXPECT_EQ(snapshot.identity.at(0).value, "RevOdu S1");
    EXPECT_EQ(snapshot.identity.at(1).label, "Serial number");
    EXPECT_EQ(snapshot.identity.at(1).value, "SN1");
    // True only for the plain list. The list of objects has three entries and says nothing about
    // the status.
    if (result.size() == 11) {
      // "5001,9999" is split at the comma. Each code gets its own text with the code in brackets,
      // and a space joins them.
      EXPECT_EQ(rows(snapshot.status).at(2),
                (std::pair<std::string, std::string>{
                    "Printer alerts",
                    "Paper is empty - load a new sheet and wait for the printer to resume. (5001) "
                    "Unknown alert (9999)"}));
      // A value that is no number is shown as received and leaves autoOffInterval empty.
      EXPECT_EQ(rows(snapshot.status).at(4),
                (std::pair<std::string, std::string>{"Auto-off interval", "abc"}));
      EXPECT_EQ(snapshot.autoOffInterval, std::nullopt);
    }
  }
}

TEST_F(PrinterDiagnosticsTest, BleReadsInGroupsAndATimeoutDropsThemAll) {
  const std::string id = "AA:00:00:00:00:01";
  FakePort& port = inReachBle(id);
  port.setup = [](FakePrinter& printer) {
    answerFrom(printer, kIdlePrinter);
    // Each get-prop command uses up one queued fault, in order. Fault::none takes a turn without
    // failing, which lets the timeout hit the second group. The read then gives up the remaining
    // groups, so the third entry meets ribbon-info and the fourth big-data.
    printer.failNext("get-prop", Fault::none);  // the first group answers
    printer.failNext("get-prop", Fault::timeout);
    printer.failNext("get-prop", Fault::none);        // ribbon-info
    printer.failNext("get-prop", Fault::sendFailed);  // big-data
  };
  controller->startBLEScanning();
  ble->report({{id, "RevOdu S1", std::nullopt}});
  runInVirtualTime(clock, controller->refreshDiagnostics());

  const auto timeoutText = PrintTransportError::timeout().description();
  EXPECT_EQ(controller->diagnosticsError(), "get-prop failed: " + timeoutText);
  const auto& snapshot = *controller->diagnosticsSnapshot();
  // The first group did answer, but its values are dropped with the rest: a partial property read
  // shows no rows.
  EXPECT_TRUE(snapshot.identity.empty());
  EXPECT_TRUE(snapshot.status.empty());
  // No serial was kept from the dropped group, so the identifier is still the Bluetooth address.
  EXPECT_EQ(rows(snapshot.connection).at(2),
            (std::pair<std::string, std::string>{"Identifier", id}));
  EXPECT_EQ(rows(snapshot.connection).at(1),
            (std::pair<std::string, std::string>{"Transport", "BLE"}));
  // The failed property read leaves one row, however many groups were sent. The three other
  // requests still run and have a row each, failed or not.
  ASSERT_EQ(snapshot.raw.size(), 4U);
  EXPECT_EQ(rows(snapshot.raw)[0], (std::pair<std::string, std::string>{"get-prop", timeoutText}));
  EXPECT_EQ(snapshot.raw[2].label, "big-data");
  EXPECT_TRUE(snapshot.raw[2].value.starts_with("Failed: "));
  EXPECT_EQ(snapshot.raw[3].label, "get-job-id-list");

  const auto& link = *port.opened.at(0);
  // Over Bluetooth the eleven properties go out as groups of 3, 3, 3 and 2 instead of in one
  // request.
  EXPECT_EQ(link.commands()[0].params,
            json::Value::array({"model", "mac-address", "serial-number"}));
  EXPECT_EQ(link.commands()[1].params,
            json::Value::array({"sn-pcba", "firmware-revision", "hardware-revision"}));
}

TEST_F(PrinterDiagnosticsTest, BleGroupLabelsAndSerialCorrectTheScannerEntry) {
  const std::string id = "AA:00:00:00:00:01";
  inReachBle(id).setup = [](FakePrinter& printer) { answerFrom(printer, kIdlePrinter); };
  controller->startBLEScanning();
  ble->report({{id, "RevOdu S1", std::nullopt}});
  runInVirtualTime(clock, controller->refreshDiagnostics());

  std::vector<std::string> labels;
  for (const auto& row : controller->diagnosticsSnapshot()->raw) labels.push_back(row.label);
  // When all groups succeed, each has its own raw row, labelled with the properties it asked for.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"get-prop model, mac-address, serial-number",
                                      "get-prop sn-pcba, firmware-revision, hardware-revision",
                                      "get-prop media-size, auto-off-interval, printer-state",
                                      "get-prop printer-sub-state, printer-state-alerts",
                                      "ribbon-info", "big-data", "get-job-id-list"}));
  // The serial read stays with the scanner's entry through later reports without one.
  ble->report({{id, "RevOdu S1", std::nullopt}});
  EXPECT_EQ(controller->discoveredDevices().at(0),
            (DiscoveredDevice{"ABC12345", "RevOdu S1-2345", "ABC12345", Transport::ble, id}));
  // The lookup the first report started ends too, so nothing is left waiting on the clock.
  clock.advance(std::chrono::seconds(1));
}

TEST(DiagnosticLabelsTest, AlertListAndAutoOffLabels) {
  EXPECT_EQ(alertListLabel(std::nullopt), std::nullopt);
  // "::0" and the empty text both mean no alerts. The raw text stays visible in brackets.
  EXPECT_EQ(alertListLabel("::0"), "None (::0)");
  EXPECT_EQ(alertListLabel(""), "None ()");
  // The code 0 is dropped from a list that has other codes.
  EXPECT_EQ(alertListLabel("0,9999"), "Unknown alert (9999)");
  // The first number is too large for an integer. It is skipped without costing the list its valid
  // code.
  EXPECT_EQ(alertListLabel("99999999999999999999999,7"), "Unknown alert (7)");

  EXPECT_EQ(autoOffIntervalLabel(std::nullopt), std::nullopt);
  EXPECT_EQ(autoOffIntervalLabel("600"), "10 minutes (600)");
  EXPECT_EQ(autoOffIntervalLabel("0"), "Never (0)");
  // 900 seconds would be 15 minutes but is shown in seconds: being a multiple of 60 is not enough
  // for a label in minutes.
  EXPECT_EQ(autoOffIntervalLabel("900"), "900 seconds (900)");
  EXPECT_EQ(autoOffIntervalLabel("-5"), "-5 seconds (-5)");
  // Must be a number as a whole. The leading 10 is not taken for an interval.
  EXPECT_EQ(autoOffIntervalLabel("10 min"), "10 min");
}

TEST(DiagnosticValueTextTest, ShowsRepliesReadably) {
  EXPECT_EQ(diagnosticValueText("text"), "text");
  EXPECT_EQ(diagnosticValueText(42), "42");
  // Objects are indented by two spaces with their keys in alphabetical order, so "a" comes first
  // although "b" was given first.
  EXPECT_EQ(diagnosticValueText(json::Value{{"b", 1}, {"a", 2}}), "{\n  \"a\": 2,\n  \"b\": 1\n}");
}

}  // namespace
}  // namespace glimra
