/*
 * Supplies the Qt implementations of the peripheral port and the scan source through one
 * process-wide backend. Each new scan source is also asked for the adapter's state, so that a
 * missing adapter is logged when due.
 */
#include "printer/ble_backend.h"

#include "platform/line_logger.h"
#include "printer/missing_adapter_notice.h"
#include "printer/qt_ble_peripheral_port.h"
#include "printer/qt_ble_scan_source.h"

namespace glimra {
namespace {

class QtBLEBackend final : public BLEBackend {
 public:
  std::unique_ptr<BLEPeripheralPort> makePeripheralPort(
      BLEPeripheralPort::Listener& listener) override {
    return std::make_unique<QtBLEPeripheralPort>(listener);
  }
  std::unique_ptr<BLEScanSource> makeScanSource(BLEScanSource::Listener& listener) override {
    auto source = std::make_unique<QtBLEScanSource>(listener);
    tellOfMissingAdapterOnce(source->adapterState());
    return source;
  }

 private:
  void tellOfMissingAdapterOnce(BLEAdapterState state) {
    if (const auto line = missingAdapter_.lineFor(state)) logLine(*line);
  }

  // Lives in the backend and not in a scan source, because the notice must remember across scans
  // what it has said.
  MissingAdapterNotice missingAdapter_;
};

}  // namespace

BLEBackend& BLEBackend::system() {
  // Built on the first call and shared by all later callers.
  static QtBLEBackend backend;
  return backend;
}

}  // namespace glimra
