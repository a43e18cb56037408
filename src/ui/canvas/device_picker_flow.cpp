#include "ui/canvas/device_picker_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <utility>

#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace glimra {
namespace {

QString trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed();
}

// The start of the initial scan. Its wait is a timer of the flow rather than a sleep here, so
// a picker that goes away takes the wait with it and leaves no coroutine waiting for a clock
// that may never run again.
QCoro::Task<void> initialScan(AppState& state, QPointer<DevicePickerFlow> flow, int generation) {
  state.setIsScanningPrinters(true);
  if (state.onScanPrinters) co_await state.onScanPrinters();
  if (flow && flow->isCurrentScan(generation)) {
    flow->waitOutInitialScan();
    co_return;
  }
  // Only the scan of the picker still shown may close it or keep the flag: a picker that went
  // away, or was shown again since, is not the one this scan was run for.
  if (flow && flow->isScanning()) co_return;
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
  stop();
}

void DevicePickerFlow::start() {
  if (running_) return;
  running_ = true;
  scanning_ = true;
  initialScanComplete_ = false;
  pulseTick_ = 0;
  schedulePulse();
  initialScan(state_, QPointer(this), ++generation_);
}

void DevicePickerFlow::waitOutInitialScan() {
  scanWait_ = clock_.schedule(kInitialScanDuration, [this] {
    scanWait_.reset();
    finishInitialScan();
    state_.setIsScanningPrinters(false);
  });
}

void DevicePickerFlow::stop() {
  if (!running_) return;
  running_ = false;
  if (pulseTimer_) clock_.stop(*pulseTimer_);
  pulseTimer_.reset();
  // The scan winds up at once, without closing anything.
  ++generation_;
  if (scanWait_) {
    clock_.stop(*std::exchange(scanWait_, std::nullopt));
    state_.setIsScanningPrinters(false);
  }
}

bool DevicePickerFlow::isCurrentScan(int generation) const {
  return running_ && scanning_ && generation == generation_;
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
  scanning_ = false;
  initialScanComplete_ = true;
  emit changed();
  dismissIfPrinterFound();
}

void DevicePickerFlow::dismissIfPrinterFound() {
  if (!running_ || state_.knownPrinters().trustedOnlyMode()) return;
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
