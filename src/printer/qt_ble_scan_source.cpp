/*
 * Runs a low-energy discovery and passes what it finds to the listener as advertisements. The
 * discovery agent is made by the first scan that finds the radio on and is then reused. Radio
 * changes reach the listener from the adapter's signal, from agent errors and from startScan()
 * itself.
 */
#include "printer/qt_ble_scan_source.h"

#include "printer/qt_ble_radio.h"

namespace glimra {

QtBLEScanSource::QtBLEScanSource(Listener& listener)
    : listener_(listener), adapter_(openAdapter()) {
  if (!adapter_) return;
  connect(adapter_.get(), &QBluetoothLocalDevice::hostModeStateChanged, this,
          [this] { listener_.scanStateChanged(adapterState()); });
}

QtBLEScanSource::~QtBLEScanSource() {
  if (!agent_) return;
  // Disconnecting comes first, so nothing that stopping emits can reach a listener that may be
  // going away too.
  agent_->disconnect(this);
  agent_->stop();
}

QBluetoothDeviceDiscoveryAgent& QtBLEScanSource::agent() {
  if (agent_) return *agent_;
  agent_ = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
  // Zero scans until stopped; the scanners keep their own time.
  agent_->setLowEnergyDiscoveryTimeout(0);
  connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
          &QtBLEScanSource::report);
  connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
          [this](const QBluetoothDeviceInfo& info) {
            // The flag is read when the signal arrives, so one agent serves scans with and without
            // duplicates.
            if (allowDuplicates_) report(info);
          });
  connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
          [this](QBluetoothDeviceDiscoveryAgent::Error error) {
            if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError ||
                error == QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError) {
              // After such an error an adapter that still reads as on is reported as unsupported.
              // Passing on poweredOn would make a listener like the continuous scanner start again
              // at once and meet the same error.
              listener_.scanStateChanged(adapterState() == BLEAdapterState::poweredOn
                                             ? BLEAdapterState::unsupported
                                             : adapterState());
            }
          });
  return *agent_;
}

BLEAdapterState QtBLEScanSource::adapterState() const {
  return adapterStateOf(adapter_.get());
}

void QtBLEScanSource::startScan(bool allowDuplicates) {
  allowDuplicates_ = allowDuplicates;
  const BLEAdapterState state = adapterState();
  if (state != BLEAdapterState::poweredOn) {
    // The listener is called from within startScan(), before it returns.
    listener_.scanStateChanged(state);
    return;
  }
  agent().start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBLEScanSource::stopScan() {
  if (agent_ && agent_->isActive()) agent_->stop();
}

void QtBLEScanSource::report(const QBluetoothDeviceInfo& info) {
  // Devices that speak only classic Bluetooth are dropped here.
  if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
  const QString name = info.name();
  listener_.advertised({info.address().toString().toUpper().toStdString(),
                        name.isEmpty() ? std::nullopt : std::optional(name.toStdString()),
                        std::nullopt});
}

}  // namespace glimra
