/*
 * Plays the Bluetooth platform in memory by calling the link's listener straight from within each
 * request, so an answer arrives before the request returns. The port and the scan hold no state of
 * their own: they read the backend's public fields, which a test sets, and record there what they
 * were asked. The backend in turn points at the newest port and scan to send them events a test
 * triggers. It must therefore outlive both.
 */
#include "fake_ble_backend.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "printer/ble_frame.h"
#include "printer/revodu_ble_device.h"

namespace glimra::testing {

class FakeBLEBackend::Port final : public BLEPeripheralPort {
 public:
  Port(FakeBLEBackend& ble, Listener& listener) : ble_(ble), listener(listener) {}
  ~Port() override {
    // A newer port may have been made before this one is destroyed, so the backend's pointer is
    // cleared only if it still means this port.
    if (ble_.port == this) ble_.port = nullptr;
  }

  BLEAdapterState adapterState() const override { return ble_.state; }
  bool retrieve(const std::string& address) override {
    // A refused address is not recorded, so the retrieved list holds only addresses that passed
    // both checks.
    if (!isBluetoothAddress(address)) return false;
    if (ble_.retrievable && !ble_.retrievable->contains(address)) return false;
    ble_.retrieved.push_back(address);
    return true;
  }
  void connect() override {
    if (!ble_.answersConnect) return;
    if (ble_.connectError) {
      listener.connectFailed(ble_.connectError);
    } else {
      listener.connected();
    }
  }
  void cancelConnection() override { ++ble_.cancelledConnections; }
  void discoverService() override { listener.serviceDiscovered(std::nullopt, ble_.hasService); }
  void discoverCharacteristics() override {
    listener.characteristicsDiscovered(std::nullopt, ble_.characteristics);
  }
  void enableNotify(const std::string& uuid) override {
    listener.notifyStateChanged(uuid, ble_.notifyError, !ble_.notifyError);
  }
  void write(const QByteArray& value) override {
    // Recorded before anything else, so a write that is held or left unconfirmed still shows, and
    // a holdsWrite that counts the writes already finds this one among them.
    ble_.writes.push_back(value);
    // Without a confirmation the printer is not told either; a test may confirm later through
    // confirmWrite(), which does not pass the frame to the printer.
    if (!ble_.confirmsWrites) return;
    if (ble_.holdsWrite && ble_.holdsWrite(value)) {
      ble_.heldWrite = value;
      return;
    }
    // The confirmation goes first, so the link knows its write is done before a reply to it can
    // arrive.
    listener.valueWritten(std::nullopt);
    if (ble_.printer) ble_.printer(value);
  }
  int maxWriteLength() const override { return ble_.maxWriteLength; }

  FakeBLEBackend& ble_;
  Listener& listener;
};

class FakeBLEBackend::Scan final : public BLEScanSource {
 public:
  Scan(FakeBLEBackend& ble, Listener& listener) : ble_(ble), listener(listener) {}
  ~Scan() override {
    if (ble_.scan == this) ble_.scan = nullptr;
  }

  BLEAdapterState adapterState() const override { return ble_.state; }
  void startScan(bool allowDuplicates) override {
    ble_.scansStarted.push_back(allowDuplicates);
    for (const auto& advertisement : ble_.advertisements) listener.advertised(advertisement);
  }
  void stopScan() override { ++ble_.scansStopped; }

  FakeBLEBackend& ble_;
  Listener& listener;
};

void FakeBLEBackend::notify(const QByteArray& value, const std::string& uuid) {
  if (port) port->listener.valueUpdated(uuid, value, std::nullopt);
}

void FakeBLEBackend::failNotification(const std::string& error) {
  if (port) port->listener.valueUpdated("FF01", {}, error);
}

void FakeBLEBackend::changeState(BLEAdapterState newState) {
  // Set before the listeners are told, so one that asks for adapterState() during the call gets
  // the new state.
  state = newState;
  if (port) port->listener.adapterStateChanged(newState);
  if (scan) scan->listener.scanStateChanged(newState);
}

void FakeBLEBackend::disconnect(std::optional<std::string> error) {
  if (port) port->listener.disconnected(std::move(error));
}

void FakeBLEBackend::confirmWrite(std::optional<std::string> error) {
  if (port) port->listener.valueWritten(std::move(error));
}

void FakeBLEBackend::releaseHeldWrite() {
  // The slot is emptied before the callbacks, because the confirmation may make the link write its
  // next frame at once, and that frame may be held in turn. Emptying it afterwards would lose that
  // one.
  const auto frame = std::exchange(heldWrite, std::nullopt);
  if (!frame || !port) return;
  port->listener.valueWritten(std::nullopt);
  if (printer) printer(*frame);
}

void FakeBLEBackend::advertise(const BLEAdvertisement& advertisement) {
  if (scan) scan->listener.advertised(advertisement);
}

std::unique_ptr<BLEPeripheralPort> FakeBLEBackend::makePeripheralPort(
    BLEPeripheralPort::Listener& listener) {
  ++portsMade;
  auto made = std::make_unique<Port>(*this, listener);
  port = made.get();
  return made;
}

std::unique_ptr<BLEScanSource> FakeBLEBackend::makeScanSource(BLEScanSource::Listener& listener) {
  auto made = std::make_unique<Scan>(*this, listener);
  scan = made.get();
  return made;
}

QByteArray replyFrame(const std::string& body, std::uint32_t serial) {
  return makeBLEFrame(QByteArray::fromStdString(body), BLEFrameType::command(), serial, 1, 1,
                      false);
}

std::string commandJSON(const QByteArray& frame) {
  const auto parsed = parseBLEFrame(frame);
  return parsed ? parsed->body.toStdString() : std::string();
}

std::function<void(const QByteArray&)> echoingPrinter(FakeBLEBackend& ble,
                                                      const std::string& result) {
  return [&ble, result](const QByteArray& frame) {
    const auto command = nlohmann::json::parse(commandJSON(frame), nullptr, false);
    // Data chunks are not JSON objects: parsing without exceptions gives a discarded value for
    // them, and they get no answer.
    if (!command.is_object() || !command.contains("id")) return;
    // The id is written back as JSON, so a number stays a number and a text keeps its quotes. The
    // result goes in as it is and must already be valid JSON.
    ble.notify(replyFrame("{\"id\":" + command["id"].dump() + ",\"result\":" + result + "}"));
  };
}

}  // namespace glimra::testing
