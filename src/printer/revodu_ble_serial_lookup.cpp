// The serial-number lookup of RevOduBLETransport: a short-lived link per unknown printer.
#include "platform/line_logger.h"
#include "printer/ble_serial_reply.h"
#include "printer/revodu_ble_transport.h"

namespace glimra {

namespace {

void logFailure(const std::string& id, const std::exception& error) {
  logLine("[Glimra BLE] serial lookup failed id=" + id + " error=" + error.what());
}

}  // namespace

// Asks the cache first, then opens a link, sends one get-prop command and closes the link again.
// Each failure is logged and ends in nullopt instead of an exception.
QCoro::Task<std::optional<std::string>> RevOduBLETransport::serialNumber(
    std::string peripheralID, BLEBackend& backend, Clock& clock, RevOduBLESerialCache& cache) {
  if (auto cached = cache.serial(peripheralID)) co_return cached;

  // Declared outside the try block because the later steps still need it. It also keeps the
  // transport alive, as the transport's timers hold only weak pointers.
  std::shared_ptr<RevOduBLETransport> transport;
  try {
    transport = co_await open(peripheralID, backend, clock);
  } catch (const std::exception& error) {
    logFailure(peripheralID, error);
    co_return std::nullopt;
  }

  json::Value reply;
  try {
    reply = co_await transport->sendCommand("get-prop", json::Value::array({"serial-number"}),
                                            std::nullopt);
  } catch (const std::exception& error) {
    transport->close();
    logFailure(peripheralID, error);
    co_return std::nullopt;
  }
  const auto serial = serialFromReply(reply);
  // Only a serial that was found is stored, so a printer that gave none can be asked again.
  if (serial) cache.store(peripheralID, *serial);
  transport->close();
  co_return serial;
}

}  // namespace glimra
