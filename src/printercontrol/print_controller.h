#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/json.h"
#include "printer/discovered_device.h"
#include "printer/revodu_ble_device.h"
#include "printercontrol/auto_off_interval.h"
#include "printercontrol/ble_printer_source.h"
#include "printercontrol/diagnostics_snapshot.h"
#include "printercontrol/usb_printer_source.h"

namespace glimra {

class Clock;
class PrintTransport;
class UserDefaults;

// Finds the printers on USB and Bluetooth LE, names them, publishes them as one sorted list,
// hands out links to them, and reads and changes a printer's settings. Lives on the main
// thread for the life of the process. Every assignment of a published value is announced,
// also of an equal one.
class PrintController final : public QObject {
  Q_OBJECT

 public:
  struct Status {
    enum class Kind { idle, ready, disconnected, error };
    Kind kind = Kind::idle;
    std::string text;  // only for error

    static Status idle() { return {Kind::idle, {}}; }
    static Status disconnected() { return {Kind::disconnected, {}}; }
    friend bool operator==(const Status&, const Status&) = default;
  };

  // A print job's claim on its printer, from before its link opens until the job is done
  // with the printer. A printer takes one link at a time, so while a job holds it the
  // diagnostics wait for the job rather than fight it for the link. Let go when destroyed.
  class JobHold {
   public:
    JobHold(JobHold&& other) noexcept;
    JobHold& operator=(JobHold&&) = delete;
    JobHold(const JobHold&) = delete;
    ~JobHold();

   private:
    friend class PrintController;
    JobHold(PrintController& controller, std::uint64_t id) : controller_(&controller), id_(id) {}

    QPointer<PrintController> controller_;
    std::uint64_t id_;
  };

  static constexpr std::chrono::milliseconds kManualScanDuration{6000};
  static constexpr std::chrono::milliseconds kAttachSettleTime{1000};

  // The production controller: libusb, Qt Bluetooth, the standard user defaults.
  explicit PrintController(QObject* parent = nullptr);
  PrintController(std::unique_ptr<UsbPrinterSource> usb, std::unique_ptr<BLEPrinterSource> ble,
                  UserDefaults& defaults, Clock& clock, QObject* parent = nullptr);
  ~PrintController() override;

  const Status& status() const { return status_; }
  const std::vector<DiscoveredDevice>& discoveredDevices() const { return discoveredDevices_; }
  const std::optional<DiagnosticsSnapshot>& diagnosticsSnapshot() const { return snapshot_; }
  const std::optional<std::string>& diagnosticsError() const { return diagnosticsError_; }
  bool diagnosticsLoading() const { return diagnosticsLoading_; }
  // The diagnostics asked for wait until the print job holding their printer lets go; they
  // are read then.
  bool diagnosticsWaitForJob() const { return diagnosticsWaitingFor_.has_value(); }
  bool deviceConfigurationLoading() const { return deviceConfigurationLoading_; }
  bool isForegroundScanning() const { return isForegroundScanning_; }
  const std::optional<std::string>& selectedDiagnosticsDeviceID() const { return selectedID_; }
  void setSelectedDiagnosticsDeviceID(std::optional<std::string> id);

  // Discovery.
  void startUSBMonitoring();
  void startBLEScanning();
  void refreshDevices();
  // Scans for printers for kManualScanDuration, keeping the Bluetooth LE printers listed
  // meanwhile even when the restarted scanner has not heard them yet. Never fails.
  QCoro::Task<void> scanForPrinters();

  // A new link to the printer, owned and closed by the caller. Changes nothing here.
  // Throws PrintTransportError.
  QCoro::Task<std::shared_ptr<PrintTransport>> transport(DiscoveredDevice device);

  // Claims the printer for a print job until the hold is destroyed.
  [[nodiscard]] JobHold holdForJob(const DiscoveredDevice& printer);
  bool isHeldByJob(const DiscoveredDevice& printer) const;

  // Diagnostics: the printer the details are about, and reading them. Never fails; the
  // outcome is in diagnosticsSnapshot(), diagnosticsError() and diagnosticsLoading().
  std::optional<DiscoveredDevice> diagnosticsDevice() const;
  QCoro::Task<void> refreshDiagnostics(std::optional<DiscoveredDevice> device = std::nullopt);

  // Writes the printer's auto-off interval while it is idle, then reads the diagnostics
  // again. Throws PrintTransportError.
  QCoro::Task<void> setAutoOffInterval(AutoOffInterval interval,
                                       std::optional<DiscoveredDevice> device = std::nullopt);

 signals:
  void statusChanged();
  void discoveredDevicesChanged();
  void diagnosticsSnapshotChanged();
  void diagnosticsErrorChanged();
  void diagnosticsLoadingChanged();
  void diagnosticsWaitForJobChanged();
  void deviceConfigurationLoadingChanged();
  void isForegroundScanningChanged();
  void selectedDiagnosticsDeviceIDChanged();

 private:
  struct BTDeviceInfo {
    std::string id;
    std::string name;
    std::optional<std::string> serial;
  };

  void setStatus(Status status);
  void publishDevices(std::vector<DiscoveredDevice> devices);
  void setSnapshot(std::optional<DiagnosticsSnapshot> snapshot);
  void setDiagnosticsError(std::optional<std::string> error);
  void setDiagnosticsLoading(bool loading);
  void setDeviceConfigurationLoading(bool loading);
  void setForegroundScanning(bool scanning);
  void setDiagnosticsWaitingFor(std::optional<DiscoveredDevice> device);
  void releaseJobHold(std::uint64_t id);

  std::string displayName(const std::optional<std::string>& serial,
                          const std::string& ownName) const;
  DiscoveredDevice usbDevice(const UsbPrinterInfo& info, std::size_t position) const;
  DiscoveredDevice bleDevice(const BTDeviceInfo& info) const;

  void handleUSBAttach();
  void handleUSBDetach();
  void handleBLEScanUpdate(const std::vector<RevOduBLEDevice>& devices);
  void mergeBLEDevices();
  void resolveMissingBLESerials();
  QCoro::Task<void> resolveSerial(std::string id);
  void reconcileDiagnosticsSelection();
  std::optional<DiscoveredDevice> preferredDiagnosticsDevice() const;

  QCoro::Task<std::shared_ptr<PrintTransport>> diagnosticsTransport(const DiscoveredDevice& device);
  void applyDiagnosticsSerial(const std::string& serial, const DiscoveredDevice& device);

  std::unique_ptr<UsbPrinterSource> usb_;
  std::unique_ptr<BLEPrinterSource> ble_;
  UserDefaults& defaults_;
  Clock& clock_;

  Status status_ = Status::idle();
  std::vector<DiscoveredDevice> discoveredDevices_;
  std::optional<DiagnosticsSnapshot> snapshot_;
  std::optional<std::string> diagnosticsError_;
  bool diagnosticsLoading_ = false;
  bool deviceConfigurationLoading_ = false;
  bool isForegroundScanning_ = false;
  std::optional<std::string> selectedID_;

  bool usbMonitoring_ = false;
  bool bleScannerStarted_ = false;
  std::vector<BTDeviceInfo> btDevices_;
  std::set<std::string> bleSerialResolutionInFlight_;
  bool preservingDevicesDuringManualScan_ = false;

  std::map<std::uint64_t, DiscoveredDevice> jobHolds_;
  std::uint64_t nextJobHold_ = 1;
  std::optional<DiscoveredDevice> diagnosticsWaitingFor_;
};

}  // namespace glimra
