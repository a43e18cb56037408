// The diagnostics and settings operations of PrintController.

#include <QPointer>
#include <array>

#include "platform/ascii_text.h"
#include "printer/lenient_readers.h"
#include "printer/print_transport.h"
#include "printer/print_transport_error.h"
#include "printer/printer_code_tables.h"
#include "printercontrol/device_naming.h"
#include "printercontrol/diagnostic_labels.h"
#include "printercontrol/print_controller.h"
#include "printercontrol/printer_properties.h"

namespace glimra {
namespace {

// Over Bluetooth LE the order decides which names share a request: these 11 go out in groups of 3,
// 3, 3 and 2.
const std::vector<std::string> kDiagnosticProperties{
    "model",
    "mac-address",
    "serial-number",
    "sn-pcba",
    "firmware-revision",
    "hardware-revision",
    "media-size",
    "auto-off-interval",
    "printer-state",
    "printer-sub-state",
    "printer-state-alerts",
};

// Over Bluetooth LE a reply must fit the link's frames, so properties go a few at a time.
constexpr std::size_t kBLEPropertyGroup = 3;

// What the requests gave together: values merged by property name for the labelled rows, and each
// whole reply under its request's label for the raw section.
struct PropertyRead {
  std::map<std::string, std::string> values;
  std::vector<std::pair<std::string, json::Value>> replies;
};

// Sends the names in one request over USB and in groups, one after the other, over Bluetooth LE.
// If one request throws, the replies already gathered are lost with it. The names and the link are
// held by reference, so both must live until the task ends.
QCoro::Task<PropertyRead> fetchDiagnosticProps(const std::vector<std::string>& names,
                                               PrintTransport& link) {
  std::vector<std::vector<std::string>> groups;
  if (link.isBLE()) {
    // For 11 names the last round has i = 9 and ends at min(11, 12) = 11, so the short last group
    // stays inside the vector.
    for (std::size_t i = 0; i < names.size(); i += kBLEPropertyGroup) {
      groups.emplace_back(names.begin() + static_cast<std::ptrdiff_t>(i),
                          names.begin() + static_cast<std::ptrdiff_t>(
                                              std::min(names.size(), i + kBLEPropertyGroup)));
    }
  } else {
    groups.push_back(names);
  }
  PropertyRead read;
  for (const auto& group : groups) {
    const json::Value reply = co_await link.sendCommand("get-prop", json::Value(group));
    for (auto& [name, value] : propValues(memberOf(reply, "result"), group)) {
      read.values[name] = value;
    }
    std::string label = "get-prop";
    // With several groups the names are added to tell the replies apart, as in "get-prop model,
    // mac-address, serial-number"; a single request stays plain "get-prop".
    if (groups.size() > 1) {
      label += " ";
      for (std::size_t i = 0; i < group.size(); ++i) label += (i > 0 ? ", " : "") + group[i];
    }
    read.replies.emplace_back(std::move(label), reply);
  }
  co_return read;
}

struct RawQuery {
  const char* label;
  const char* method;
  json::Value params;
  std::optional<json::Value> extra;
};

std::vector<RawQuery> rawQueries() {
  return {
      {"ribbon-info", "get-prop", json::Value::array({"ribbon-info"}),
       json::Value{{"spec-type", 1}}},
      {"big-data", "get-prop", json::Value::array({"big-data"}), json::Value{{"spec-type", 1}}},
      {"get-job-id-list", "get-job-id-list", json::Value::object(), std::nullopt},
  };
}

std::string describe(const std::exception& error) {
  return error.what();
}

// Rows with an empty value say nothing and are left out.
void addRow(std::vector<DiagnosticRow>& rows, std::string label, std::optional<std::string> value) {
  std::string text = std::string(trimAsciiSpace(value.value_or("")));
  if (text.empty()) return;
  rows.push_back({Uuid::random(), std::move(label), std::move(text)});
}

}  // namespace

// Looks the selection up without changing it, and falls back to the preferred printer when the
// selected id is no longer listed.
std::optional<DiscoveredDevice> PrintController::diagnosticsDevice() const {
  if (selectedID_) {
    for (const DiscoveredDevice& device : discoveredDevices_) {
      if (device.id == *selectedID_) return device;
    }
  }
  return preferredDiagnosticsDevice();
}

void PrintController::setSnapshot(std::optional<DiagnosticsSnapshot> snapshot) {
  snapshot_ = std::move(snapshot);
  emit diagnosticsSnapshotChanged();
}

void PrintController::setDiagnosticsError(std::optional<std::string> error) {
  diagnosticsError_ = std::move(error);
  emit diagnosticsErrorChanged();
}

void PrintController::setDiagnosticsLoading(bool loading) {
  diagnosticsLoading_ = loading;
  emit diagnosticsLoadingChanged();
}

void PrintController::setDeviceConfigurationLoading(bool loading) {
  deviceConfigurationLoading_ = loading;
  emit deviceConfigurationLoadingChanged();
}

QCoro::Task<std::shared_ptr<PrintTransport>> PrintController::diagnosticsTransport(
    const DiscoveredDevice& device) {
  return transport(device);
}

// Opens its own link, reads the properties, sends the raw queries and publishes one snapshot at
// the end. A link that cannot be opened leaves an error and no snapshot; a failed property read
// leaves both an error and a snapshot. The device is taken by value because releaseJobHold()
// passes diagnosticsWaitingFor_, which is cleared below.
QCoro::Task<void> PrintController::refreshDiagnostics(std::optional<DiscoveredDevice> given) {
  QPointer self(this);
  const std::optional<DiscoveredDevice> found = given ? given : diagnosticsDevice();
  // A new request takes the place of a waiting one, so at most one printer is waited for.
  if (diagnosticsWaitingFor_) setDiagnosticsWaitingFor(std::nullopt);
  if (!found) {
    setSnapshot(std::nullopt);
    setDiagnosticsError("Printer not connected");
    co_return;
  }
  const DiscoveredDevice device = *found;
  if (isHeldByJob(device)) {
    // The job's link is the only one the printer takes (a second USB claim is refused), and
    // a read between the job's commands would only disturb it: read once the job lets go.
    setSnapshot(std::nullopt);
    setDiagnosticsError(std::nullopt);
    setDiagnosticsWaitingFor(device);
    co_return;
  }
  setDiagnosticsLoading(true);
  setDiagnosticsError(std::nullopt);

  std::shared_ptr<PrintTransport> link;
  std::optional<std::string> openError;
  try {
    link = co_await diagnosticsTransport(device);
  } catch (const std::exception& error) {
    // Kept as text so that the test of self comes before any member is touched, whether the open
    // failed or not.
    openError = describe(error);
  }
  if (!self) co_return;
  if (openError) {
    setSnapshot(std::nullopt);
    setDiagnosticsError("Open failed: " + *openError);
    setDiagnosticsLoading(false);
    co_return;
  }

  DiagnosticsSnapshot snapshot;
  std::string identifier = device.serial.value_or(device.id);
  std::optional<PropertyRead> read;
  std::optional<std::string> readError;
  try {
    // A failure here does not end the refresh: its text goes into the snapshot and the raw queries
    // below are still sent.
    read = co_await fetchDiagnosticProps(kDiagnosticProperties, *link);
  } catch (const std::exception& error) {
    readError = describe(error);
  }
  if (!self) co_return;
  if (read) {
    const auto value = [&read](const std::string& name) -> std::optional<std::string> {
      const auto it = read->values.find(name);
      if (it == read->values.end()) return std::nullopt;
      return std::string(trimAsciiSpace(it->second));
    };
    if (const auto serial = value("serial-number"); serial && !serial->empty()) {
      // Updates the controller's lists only; the local device keeps its earlier name and endpoint,
      // which the connection rows below show.
      applyDiagnosticsSerial(*serial, device);
      // Shown trimmed: a serial padded with a line break would break the row.
      identifier = *serial;
    }
    addRow(snapshot.identity, "Model", value("model"));
    const auto serialRow = value("serial-number");
    addRow(snapshot.identity, "Serial number",
           serialRow && !serialRow->empty() ? serialRow : device.serial);
    addRow(snapshot.identity, "MAC address", value("mac-address"));
    addRow(snapshot.identity, "PCBA serial", value("sn-pcba"));
    addRow(snapshot.identity, "Firmware", value("firmware-revision"));
    addRow(snapshot.identity, "Hardware", value("hardware-revision"));
    addRow(snapshot.status, "Printer state", printerStateLabel(value("printer-state")));
    addRow(snapshot.status, "Printer sub-state", printerSubStateLabel(value("printer-sub-state")));
    addRow(snapshot.status, "Printer alerts", alertListLabel(value("printer-state-alerts")));
    addRow(snapshot.status, "Media size", mediaSizeLabel(value("media-size")));
    addRow(snapshot.status, "Auto-off interval", autoOffIntervalLabel(value("auto-off-interval")));
    if (const auto seconds = value("auto-off-interval")) {
      snapshot.autoOffInterval = parseIntegerText(*seconds);
    }
    for (const auto& [label, reply] : read->replies) {
      snapshot.raw.push_back({Uuid::random(), label, diagnosticValueText(reply)});
    }
  } else {
    setDiagnosticsError("get-prop failed: " + *readError);
    snapshot.raw.push_back({Uuid::random(), "get-prop", *readError});
  }

  for (const RawQuery& query : rawQueries()) {
    std::string text;
    // Each query has its own try, so one that throws shows as "Failed: ..." and the next is still
    // sent.
    try {
      const json::Value reply = co_await link->sendCommand(query.method, query.params, query.extra);
      text = diagnosticValueText(reply);
    } catch (const std::exception& error) {
      text = "Failed: " + describe(error);
    }
    if (!self) co_return;
    snapshot.raw.push_back({Uuid::random(), query.label, std::move(text)});
  }

  const std::string transportText =
      device.transport == DiscoveredDevice::Transport::ble ? "BLE" : "USB";
  snapshot.connection = {
      {Uuid::random(), "Name", device.name},
      {Uuid::random(), "Transport", transportText},
      {Uuid::random(), "Identifier", identifier},
      {Uuid::random(), "Transport endpoint", device.endpointID},
  };
  snapshot.refreshedAt = std::chrono::system_clock::now();
  setSnapshot(std::move(snapshot));
  link->close();
  // Lowered last, so whoever reacts to it finds the snapshot published and the link closed.
  setDiagnosticsLoading(false);
}

// Gives a printer the serial it reported itself. An entry with id and endpoint X that reports A1
// gets the id A1, while its endpoint stays X and can still be opened.
void PrintController::applyDiagnosticsSerial(const std::string& serialText,
                                             const DiscoveredDevice& device) {
  const std::string serial = std::string(trimAsciiSpace(serialText));
  if (serial.empty()) return;
  if (device.transport == DiscoveredDevice::Transport::ble) {
    for (BTDeviceInfo& info : btDevices_) {
      if (info.id == device.endpointID) {
        // The serial must go into btDevices_ too, or the next merge would rebuild the entry
        // without it.
        info.serial = serial;
        break;
      }
    }
  }
  std::vector<DiscoveredDevice> devices = discoveredDevices_;
  for (DiscoveredDevice& listed : devices) {
    // Either match is enough: the id may have become a serial since the caller took its copy,
    // while the endpoint stayed the same.
    if (listed.id != device.id && listed.endpointID != device.endpointID) continue;
    listed.id = serial;
    listed.serial = serial;
    listed.name = printerDisplayName(defaults_, serial, listed.name);
  }
  publishDevices(std::move(devices));
  reconcileDiagnosticsSelection();
}

// Unlike a refresh, this reports failure by throwing. The loading flag goes up before the open and
// stays up through the closing refresh; the failure paths lower it before they rethrow.
QCoro::Task<void> PrintController::setAutoOffInterval(AutoOffInterval interval,
                                                      std::optional<DiscoveredDevice> given) {
  QPointer self(this);
  const std::optional<DiscoveredDevice> device = given ? given : diagnosticsDevice();
  if (!device) throw PrintTransportError::deviceNotFound();
  setDeviceConfigurationLoading(true);

  std::shared_ptr<PrintTransport> link;
  try {
    link = co_await diagnosticsTransport(*device);
  } catch (...) {
    if (self) setDeviceConfigurationLoading(false);
    throw;
  }
  try {
    // Checked on the same link just before the write: a printer that is not idle makes this throw,
    // and set-prop is not sent.
    co_await ensurePrinterIdle(*link);
    const json::Value reply = co_await link->sendCommand(
        "set-prop", json::Value{{"auto-off-interval", seconds(interval)}});
    checkSetPropResponse(reply);
  } catch (...) {
    link->close();
    if (self) setDeviceConfigurationLoading(false);
    throw;
  }
  // A USB printer takes one claim at a time on Linux, so this link must be closed before
  // the refresh opens its own.
  link->close();
  if (!self) co_return;
  // The same printer is passed on, so a selection changed during the write does not move the
  // refresh elsewhere.
  co_await refreshDiagnostics(*device);
  if (self) setDeviceConfigurationLoading(false);
}

}  // namespace glimra
