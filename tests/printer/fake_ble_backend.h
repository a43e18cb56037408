#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "printer/ble_backend.h"

namespace glimra::testing {

// A Bluetooth LE platform in memory: one printer (or none) that answers every request at
// once, unless a test tells a step to stay silent or fail. Writes are recorded and may be
// answered with notifications by `printer`.
class FakeBLEBackend final : public BLEBackend {
 public:
  class Port;
  class Scan;

  // The radio and the peripheral.
  BLEAdapterState state = BLEAdapterState::poweredOn;
  std::optional<std::set<std::string>> retrievable;  // absent: every valid address
  bool answersConnect = true;
  std::optional<std::string> connectError;
  bool hasService = true;
  std::vector<BLECharacteristicInfo> characteristics = {
      {"FF02", BLEProperty::write | BLEProperty::writeWithoutResponse},
      {"FF01", BLEProperty::notify},
      {"FF03", BLEProperty::notify | BLEProperty::read},
  };
  std::optional<std::string> notifyError;
  int maxWriteLength = 512;
  bool confirmsWrites = true;
  // A write for which this holds stays unconfirmed, the printer not yet told, until
  // releaseHeldWrite(): the moment a frame is on its way.
  std::function<bool(const QByteArray& frame)> holdsWrite;
  std::optional<QByteArray> heldWrite;
  // Called after each write is confirmed; answers through notify().
  std::function<void(const QByteArray& frame)> printer;

  std::vector<QByteArray> writes;
  std::vector<std::string> retrieved;
  int portsMade = 0;
  int cancelledConnections = 0;

  // The scan: what start reports, in order.
  std::vector<BLEAdvertisement> advertisements;
  std::vector<bool> scansStarted;  // allowDuplicates of each start
  int scansStopped = 0;

  // The most recent port and scan, while they live.
  Port* port = nullptr;
  Scan* scan = nullptr;

  // Sends a notification of FF01 (or another characteristic) to the link.
  void notify(const QByteArray& value, const std::string& uuid = "FF01");
  void failNotification(const std::string& error);
  // Tells the link and the scan of a new radio state.
  void changeState(BLEAdapterState newState);
  void disconnect(std::optional<std::string> error = std::nullopt);
  void confirmWrite(std::optional<std::string> error = std::nullopt);
  // Confirms the held write and lets the printer answer it.
  void releaseHeldWrite();
  void advertise(const BLEAdvertisement& advertisement);

  std::unique_ptr<BLEPeripheralPort> makePeripheralPort(
      BLEPeripheralPort::Listener& listener) override;
  std::unique_ptr<BLEScanSource> makeScanSource(BLEScanSource::Listener& listener) override;
};

// A printer that answers each command with {"id": its id, "result": result}.
std::function<void(const QByteArray&)> echoingPrinter(FakeBLEBackend& ble,
                                                      const std::string& result = "{}");

// The reply frame a printer sends for a JSON body.
QByteArray replyFrame(const std::string& body, std::uint32_t serial = 1);

// The JSON command inside a command frame.
std::string commandJSON(const QByteArray& frame);

}  // namespace glimra::testing
