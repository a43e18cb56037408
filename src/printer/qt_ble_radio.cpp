/*
 * Stands between the printer code and Qt's local adapter: it decides whether an adapter object is
 * made at all, reduces its host mode to a BLEAdapterState and writes UUIDs as text. openAdapter()
 * may give null and adapterStateOf() accepts null, so the one result can go straight into the
 * other.
 */
#include "printer/qt_ble_radio.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace glimra {

namespace {

// BlueZ answers on the system bus, or is started there when first asked.
bool blueZAvailable() {
  const QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QString service = QStringLiteral("org.bluez");
  const QDBusReply<bool> running = bus.interface()->isServiceRegistered(service);
  if (running.isValid() && running.value()) return true;
  // A service that is not running still counts when the bus can start it on demand.
  const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
  return startable.isValid() && startable.value().contains(service);
}

}  // namespace

std::unique_ptr<QBluetoothLocalDevice> openAdapter() {
  if (!blueZAvailable()) return nullptr;
  return std::make_unique<QBluetoothLocalDevice>();
}

BLEAdapterState adapterStateOf(const QBluetoothLocalDevice* adapter) {
  if (adapter == nullptr || !adapter->isValid()) return BLEAdapterState::unsupported;
  if (adapter->hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
    return BLEAdapterState::poweredOff;
  }
  return BLEAdapterState::poweredOn;
}

std::string uuidText(const QBluetoothUuid& uuid) {
  bool isShort = false;
  const quint16 value = uuid.toUInt16(&isShort);
  // Short values are padded to four digits: 0x2A becomes "2a", then "002a", then "002A".
  if (isShort) return QString::number(value, 16).rightJustified(4, u'0').toUpper().toStdString();
  return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace glimra
