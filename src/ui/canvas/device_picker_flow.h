#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "printer/discovered_device.h"

namespace glimra {

class AppState;
class KnownPrinterStore;

// The printers the picker lists: those reporting a serial number, in the order found.
std::vector<DiscoveredDevice> devicePickerDevices(const std::vector<DiscoveredDevice>& found);
// A row's title: the printer's name, else the product name and the serial number's end.
QString devicePickerRowTitle(const DiscoveredDevice& device);

// What a row says about its printer: ready, trusted, or available to be trusted.
enum class DevicePickerBadge { ready, myPrinter, available };
DevicePickerBadge devicePickerBadge(const DiscoveredDevice& device, const KnownPrinterStore& store);

// The picker's behaviour apart from its looks: one initial scan each time it is shown, then
// it dismisses itself once a printer is listed (never in trusted-only mode); Add trusts a
// printer. It chooses no printer and connects to none. Every way out calls `onDismiss`, which
// may be called more than once; a scan that outlives its showing never calls it. The scan's
// wait and the pulse run on `clock`.
class DevicePickerFlow : public QObject {
  Q_OBJECT

 public:
  static constexpr Clock::Duration kInitialScanDuration = std::chrono::seconds(6);
  static constexpr Clock::Duration kPulseInterval = std::chrono::seconds(30);

  DevicePickerFlow(AppState& state, Clock& clock, std::function<void()> onDismiss,
                   QObject* parent = nullptr);
  ~DevicePickerFlow() override;

  // Shown: starts a new initial scan and the pulse, from the initial values.
  void start();
  // Hidden: cuts the scan short, which then clears the scanning flag and closes nothing.
  void stop();

  std::vector<DiscoveredDevice> devices() const;
  bool initialScanComplete() const { return initialScanComplete_; }
  int pulseTick() const { return pulseTick_; }
  bool canDismiss() const { return static_cast<bool>(onDismiss_); }

  // The close button and Continue.
  void dismiss();
  // Add: trusts the printer, then checks whether the picker is done.
  void trust(const DiscoveredDevice& device);
  void dismissIfPrinterFound();
  // The initial scan's wait, once the printers have been asked to scan; it ends the scan of the
  // picker as it is shown now.
  void waitOutInitialScan();
  // The end of the initial scan of the picker as it is shown now.
  void finishInitialScan();
  bool isScanning() const { return running_ && scanning_; }
  bool isCurrentScan(int generation) const;

  QString continueTitle() const;
  QString emptyText() const;

 signals:
  // Something the picker shows changed: the list, a badge, the phase or the pulse.
  void changed();

 private:
  void schedulePulse();

  AppState& state_;
  Clock& clock_;
  std::function<void()> onDismiss_;
  bool running_ = false;
  bool scanning_ = false;
  int generation_ = 0;  // the scan of the current showing; earlier ones close nothing
  bool initialScanComplete_ = false;
  int pulseTick_ = 0;
  std::optional<Clock::TimerId> pulseTimer_;
  std::optional<Clock::TimerId> scanWait_;
};

}  // namespace glimra
