#pragma once

#include <optional>
#include <string>

#include "printer/ble_peripheral_port.h"

namespace glimra {

// What one advertisement tells about a peripheral.
struct BLEAdvertisement {
  std::string id;  // the Bluetooth address in upper-case text
  std::optional<std::string> peripheralName;
  std::optional<std::string> localName;  // the name in the advertisement itself
};

// The platform's Bluetooth LE scan, with no service filter. Reports arrive through the
// Listener on the main thread.
class BLEScanSource {
 public:
  class Listener {
   public:
    virtual void scanStateChanged(BLEAdapterState state) = 0;
    virtual void advertised(const BLEAdvertisement& advertisement) = 0;

   protected:
    ~Listener() = default;
  };

  virtual ~BLEScanSource() = default;

  virtual BLEAdapterState adapterState() const = 0;
  // With duplicates, every advertisement is reported, not only a peripheral's first.
  virtual void startScan(bool allowDuplicates) = 0;
  virtual void stopScan() = 0;
};

}  // namespace glimra
