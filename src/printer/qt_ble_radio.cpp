#include "printer/qt_ble_radio.h"

namespace glimra {

BLEAdapterState adapterStateOf(const QBluetoothLocalDevice& adapter) {
  if (!adapter.isValid()) return BLEAdapterState::unsupported;
  if (adapter.hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
    return BLEAdapterState::poweredOff;
  }
  return BLEAdapterState::poweredOn;
}

std::string uuidText(const QBluetoothUuid& uuid) {
  bool isShort = false;
  const quint16 value = uuid.toUInt16(&isShort);
  if (isShort) return QString::number(value, 16).rightJustified(4, u'0').toUpper().toStdString();
  return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace glimra
