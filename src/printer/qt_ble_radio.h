#pragma once

#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <memory>
#include <string>

#include "printer/ble_peripheral_port.h"

namespace glimra {

// The computer's Bluetooth adapter; none when BlueZ does not run, which is normal for a
// machine that reaches its printer over USB. Qt Bluetooth would warn about it in words meant
// for its developers, at every start: without BlueZ it is not asked at all.
std::unique_ptr<QBluetoothLocalDevice> openAdapter();

// The radio's state as the printer link numbers it: no adapter is unsupported.
BLEAdapterState adapterStateOf(const QBluetoothLocalDevice* adapter);

// "FF02" for a 16-bit UUID, else the full UUID in upper case without braces.
std::string uuidText(const QBluetoothUuid& uuid);

}  // namespace glimra
