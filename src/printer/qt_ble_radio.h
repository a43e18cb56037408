#pragma once

#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <string>

#include "printer/ble_peripheral_port.h"

namespace glimra {

// The radio's state as the printer link numbers it: no adapter is unsupported.
BLEAdapterState adapterStateOf(const QBluetoothLocalDevice& adapter);

// "FF02" for a 16-bit UUID, else the full UUID in upper case without braces.
std::string uuidText(const QBluetoothUuid& uuid);

}  // namespace glimra
