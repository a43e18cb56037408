#include "printercontrol/qt_ble_printer_source.h"

#include "printer/revodu_ble_continuous_scanner.h"
#include "printer/revodu_ble_transport.h"

namespace glimra {

QtBLEPrinterSource::QtBLEPrinterSource() = default;
QtBLEPrinterSource::~QtBLEPrinterSource() = default;

void QtBLEPrinterSource::startScanner(Update update) {
  if (scanner_) return;
  // Without a lookup of its own the scanner lists serials from the cache only: the controller
  // learns the missing ones, so a printer never gets two serial connections at once.
  scanner_ = std::make_unique<RevOduBLEContinuousScanner>(
      BLEBackend::system(), Clock::system(), RevOduBLESerialCache::shared(), BLESerialLookup{});
  scanner_->onUpdate = std::move(update);
  scanner_->start();
}

void QtBLEPrinterSource::restartScanner() {
  if (scanner_) scanner_->start();
}

QCoro::Task<std::optional<std::string>> QtBLEPrinterSource::serialNumber(std::string peripheralID) {
  return RevOduBLETransport::serialNumber(std::move(peripheralID));
}

QCoro::Task<std::shared_ptr<PrintTransport>> QtBLEPrinterSource::open(std::string peripheralID) {
  co_return co_await RevOduBLETransport::open(std::move(peripheralID));
}

}  // namespace glimra
