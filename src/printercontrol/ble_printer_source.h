#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printer/revodu_ble_device.h"

namespace glimra {

class PrintTransport;

// Where the controller learns of Bluetooth LE printers: the continuous scan, the printers'
// serial numbers, and opening a link. Tests put a fake behind it.
class BLEPrinterSource {
 public:
  using Update = std::function<void(const std::vector<RevOduBLEDevice>&)>;

  virtual ~BLEPrinterSource() = default;

  // Makes the continuous scanner and starts it; every report of the printers seen recently
  // goes to `update`, on the main thread. Called once.
  virtual void startScanner(Update update) = 0;
  // Scans again from scratch on a fresh central.
  virtual void restartScanner() = 0;
  // The printer's serial number, or nothing; never fails.
  virtual QCoro::Task<std::optional<std::string>> serialNumber(std::string peripheralID) = 0;
  // A link to the printer with this peripheral identifier. Throws PrintTransportError.
  virtual QCoro::Task<std::shared_ptr<PrintTransport>> open(std::string peripheralID) = 0;
};

}  // namespace glimra
