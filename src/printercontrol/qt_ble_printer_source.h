#pragma once

#include <memory>

#include "printercontrol/ble_printer_source.h"

namespace glimra {

class RevOduBLEContinuousScanner;

// Bluetooth LE printers through the printer link's own scanner and links.
class QtBLEPrinterSource final : public BLEPrinterSource {
 public:
  QtBLEPrinterSource();
  ~QtBLEPrinterSource() override;

  void startScanner(Update update) override;
  void restartScanner() override;
  QCoro::Task<std::optional<std::string>> serialNumber(std::string peripheralID) override;
  QCoro::Task<std::shared_ptr<PrintTransport>> open(std::string peripheralID) override;

 private:
  std::unique_ptr<RevOduBLEContinuousScanner> scanner_;
};

}  // namespace glimra
