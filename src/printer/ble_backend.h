#pragma once

#include <memory>

#include "printer/ble_peripheral_port.h"
#include "printer/ble_scan_source.h"

namespace glimra {

// Makes the platform's Bluetooth LE pieces, each with its own central so links and scans
// share nothing. Tests and printer control's own tests put fakes behind it.
class BLEBackend {
 public:
  virtual ~BLEBackend() = default;

  // Qt Bluetooth over BlueZ, on the main thread.
  static BLEBackend& system();

  virtual std::unique_ptr<BLEPeripheralPort> makePeripheralPort(
      BLEPeripheralPort::Listener& listener) = 0;
  virtual std::unique_ptr<BLEScanSource> makeScanSource(BLEScanSource::Listener& listener) = 0;
};

}  // namespace glimra
