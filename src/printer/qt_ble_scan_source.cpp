#include "printer/qt_ble_scan_source.h"

#include "printer/qt_ble_radio.h"

namespace glimra {

QtBLEScanSource::QtBLEScanSource(Listener& listener) : listener_(listener) {
  // Zero scans until stopped; the scanners keep their own time.
  agent_.setLowEnergyDiscoveryTimeout(0);
  connect(&adapter_, &QBluetoothLocalDevice::hostModeStateChanged, this,
          [this] { listener_.scanStateChanged(adapterState()); });
  connect(&agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
          &QtBLEScanSource::report);
  connect(&agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
          [this](const QBluetoothDeviceInfo& info) {
            if (allowDuplicates_) report(info);
          });
  connect(&agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
          [this](QBluetoothDeviceDiscoveryAgent::Error error) {
            if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError ||
                error == QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError) {
              listener_.scanStateChanged(adapterState() == BLEAdapterState::poweredOn
                                             ? BLEAdapterState::unsupported
                                             : adapterState());
            }
          });
}

QtBLEScanSource::~QtBLEScanSource() {
  agent_.disconnect(this);
  agent_.stop();
}

BLEAdapterState QtBLEScanSource::adapterState() const {
  return adapterStateOf(adapter_);
}

void QtBLEScanSource::startScan(bool allowDuplicates) {
  allowDuplicates_ = allowDuplicates;
  agent_.start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBLEScanSource::stopScan() {
  if (agent_.isActive()) agent_.stop();
}

void QtBLEScanSource::report(const QBluetoothDeviceInfo& info) {
  if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
  const QString name = info.name();
  listener_.advertised({info.address().toString().toUpper().toStdString(),
                        name.isEmpty() ? std::nullopt : std::optional(name.toStdString()),
                        std::nullopt});
}

}  // namespace glimra
