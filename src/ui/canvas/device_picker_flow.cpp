#include "ui/canvas/device_picker_flow.h"

#include <QCoroTask>
#include <QPointer>

#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace glimra {
namespace {

QString trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed();
}

// The end of the initial scan, run even when the picker went away first: the flag never
// stays set, and a printer found meanwhile still closes the picker for good.
QCoro::Task<void> initialScan(AppState& state, Clock& clock, CancelToken cancel,
                              QPointer<DevicePickerFlow> flow, std::function<void()> onDismiss) {
  state.setIsScanningPrinters(true);
  if (state.onScanPrinters) co_await state.onScanPrinters();
  co_await clock.sleep(DevicePickerFlow::kInitialScanDuration, cancel);
  if (flow) {
    flow->finishInitialScan();
  } else {
    const bool listed = !devicePickerDevices(state.discoveredPrinters()).empty();
    if (!state.knownPrinters().trustedOnlyMode() && listed && onDismiss) onDismiss();
  }
  state.setIsScanningPrinters(false);
}

}  // namespace

std::vector<DiscoveredDevice> devicePickerDevices(const std::vector<DiscoveredDevice>& found) {
  std::vector<DiscoveredDevice> listed;
  for (const DiscoveredDevice& device : found) {
    if (device.serial && !trimmed(*device.serial).isEmpty()) listed.push_back(device);
  }
  return listed;
}

QString devicePickerRowTitle(const DiscoveredDevice& device) {
  const QString name = trimmed(device.name);
  if (!name.isEmpty()) return name;
  const QString serial = trimmed(device.serial.value_or(std::string()));
  return QStringLiteral("RevOdu S1-") + serial.right(4);
}

DevicePickerBadge devicePickerBadge(const DiscoveredDevice& device,
                                    const KnownPrinterStore& store) {
  if (!store.trustedOnlyMode()) return DevicePickerBadge::ready;
  return store.isTrusted(device.serial) ? DevicePickerBadge::myPrinter
                                        : DevicePickerBadge::available;
}

DevicePickerFlow::DevicePickerFlow(AppState& state, Clock& clock, std::function<void()> onDismiss,
                                   QObject* parent)
    : QObject(parent), state_(state), clock_(clock), onDismiss_(std::move(onDismiss)) {
  connect(&state_, &AppState::discoveredPrintersChanged, this, [this] {
    emit changed();
    dismissIfPrinterFound();
  });
  KnownPrinterStore& store = state_.knownPrinters();
  connect(&store, &KnownPrinterStore::trustedOnlyModeChanged, this, &DevicePickerFlow::changed);
  connect(&store, &KnownPrinterStore::trustedSerialsChanged, this, &DevicePickerFlow::changed);
}

DevicePickerFlow::~DevicePickerFlow() {
  if (pulseTimer_) clock_.stop(*pulseTimer_);
  scan_.cancel();
}

void DevicePickerFlow::start() {
  if (started_) return;
  started_ = true;
  schedulePulse();
  initialScan(state_, clock_, scan_, QPointer(this), onDismiss_);
}

void DevicePickerFlow::schedulePulse() {
  pulseTimer_ = clock_.schedule(kPulseInterval, [this] {
    ++pulseTick_;
    emit changed();
    schedulePulse();
  });
}

std::vector<DiscoveredDevice> DevicePickerFlow::devices() const {
  return devicePickerDevices(state_.discoveredPrinters());
}

void DevicePickerFlow::dismiss() {
  if (onDismiss_) onDismiss_();
}

void DevicePickerFlow::trust(const DiscoveredDevice& device) {
  if (device.serial) state_.knownPrinters().trustSerial(*device.serial);
  dismissIfPrinterFound();
}

void DevicePickerFlow::finishInitialScan() {
  initialScanComplete_ = true;
  emit changed();
  dismissIfPrinterFound();
}

void DevicePickerFlow::dismissIfPrinterFound() {
  if (state_.knownPrinters().trustedOnlyMode()) return;
  if (!initialScanComplete_ || devices().empty()) return;
  dismiss();
}

QString DevicePickerFlow::continueTitle() const {
  return devices().empty() ? QStringLiteral("Continue Anyway") : QStringLiteral("Continue");
}

QString DevicePickerFlow::emptyText() const {
  return initialScanComplete_
             ? QStringLiteral(
                   "No printers found. Power on your printer and it will appear automatically.")
             : QStringLiteral(
                   "Make sure the printer is powered on. We'll find it over USB or Bluetooth.");
}

}  // namespace glimra
