#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "printer/ble_backend.h"
#include "printer/ble_response_assembler.h"
#include "printer/print_transport.h"
#include "printer/print_transport_error.h"
#include "printer/revodu_ble_device.h"
#include "printer/revodu_ble_serial_cache.h"
#include "printer/turn_queue.h"
#include "printer/wait_slot.h"

namespace glimra {

// The printer link over Bluetooth LE. One object is one connection to one printer, handed
// out only once open. Every command is one framed write to FF02 answered by a framed reply
// in FF01/FF03 notifications; an upload is a run of framed data writes. Writes are with
// response and strictly one after another. Lives on the main thread.
class RevOduBLETransport final : public PrintTransport,
                                 public std::enable_shared_from_this<RevOduBLETransport>,
                                 private BLEPeripheralPort::Listener {
  struct Key {
    explicit Key() = default;
  };

 public:
  using Device = RevOduBLEDevice;

  static constexpr std::chrono::milliseconds kCommandTimeout{8000};
  static constexpr std::chrono::milliseconds kWriteTimeout{8000};
  static constexpr std::chrono::milliseconds kScanTimeout{15000};
  // No step of opening may hang a print job: an adapter stuck resetting or a connection
  // that never completes fails after this long.
  static constexpr std::chrono::milliseconds kOpenStepLimit{20000};
  // The most one write with response carries; it also keeps every frame's payload within
  // the frame's 10-bit length field.
  static constexpr int kMaxWriteLength = 512;

  // Opens the link to the printer with this Bluetooth address, or to the first printer by
  // name a scan finds when it is absent. Throws PrintTransportError.
  static QCoro::Task<std::shared_ptr<RevOduBLETransport>> open(
      std::optional<std::string> idFilter, BLEBackend& backend = BLEBackend::system(),
      Clock& clock = Clock::system());

  // The printer's serial number: from the process's cache, else by asking the printer over
  // a short-lived link. Never fails: a failure is logged and gives nothing.
  static QCoro::Task<std::optional<std::string>> serialNumber(
      std::string peripheralID, BLEBackend& backend = BLEBackend::system(),
      Clock& clock = Clock::system(), RevOduBLESerialCache& cache = RevOduBLESerialCache::shared());

  RevOduBLETransport(Key, BLEBackend& backend, Clock& clock, std::optional<std::string> idFilter);
  ~RevOduBLETransport() override;

  bool isBLE() const override { return true; }
  // A command or upload started while another is in flight waits for its turn; an upload
  // lets go between chunks, so its progress callback may send commands.
  QCoro::Task<json::Value> sendCommand(std::string method, json::Value params,
                                       std::optional<json::Value> extra) override;
  using PrintTransport::sendCommand;
  QCoro::Task<void> uploadData(QByteArray data, std::uint32_t jobID,
                               UploadProgress progress) override;
  void close() override;

  // Told on the main thread when the link is lost (not when it is closed).
  std::function<void()> onDisconnect;

  int maxWriteLength() const { return maxWriteLength_; }
  // What the link holds of replies, for diagnostics and tests.
  const BLEResponseAssembler& receiveState() const { return assembler_; }

 private:
  using OpenSlot = WaitSlot<Done> RevOduBLETransport::*;
  using Error = BLEPeripheralPort::Error;

  QCoro::Task<void> waitForPoweredOn();
  QCoro::Task<std::vector<Device>> scan();
  QCoro::Task<void> connect();
  QCoro::Task<void> enableNotify(std::string uuid);
  QCoro::Task<void> openStep(OpenSlot slot, std::function<void()> request, std::string limitText);

  QCoro::Task<QByteArray> exchange(QByteArray frame, std::int64_t responseID);
  QCoro::Task<void> write(QByteArray frame);
  void responseTimedOut(std::int64_t generation);
  void writeTimedOut(std::int64_t token);
  void failPendingWaits(const PrintTransportError& error);
  void linkLost();

  void adapterStateChanged(BLEAdapterState state) override;
  void connected() override;
  void connectFailed(Error error) override;
  void disconnected(Error error) override;
  void serviceDiscovered(Error error, bool found) override;
  void characteristicsDiscovered(Error error,
                                 std::vector<BLECharacteristicInfo> characteristics) override;
  void notifyStateChanged(const std::string& uuid, Error error, bool isNotifying) override;
  void valueWritten(Error error) override;
  void valueUpdated(const std::string& uuid, const QByteArray& value, Error error) override;

  BLEBackend& backend_;
  Clock& clock_;
  const std::optional<std::string> idFilter_;
  bool hasPeripheral_ = false;
  std::optional<std::string> writeCharacteristic_;
  std::optional<std::string> notifyCharacteristic_;
  std::optional<std::string> secondaryNotifyCharacteristic_;
  int maxWriteLength_ = kMaxWriteLength;
  bool isClosed_ = false;

  WaitSlot<Done> centralContinuation_;
  WaitSlot<Done> connectContinuation_;
  WaitSlot<Done> discoveryContinuation_;
  WaitSlot<Done> notifyContinuation_;
  WaitSlot<Done> writeContinuation_;
  std::int64_t writeToken_ = 0;
  WaitSlot<QByteArray> responseContinuation_;
  std::int64_t responseToken_ = 0;
  BLEResponseAssembler assembler_;
  TurnQueue turns_;

  // Last, so it goes first and no callback reaches a half-destroyed link.
  std::unique_ptr<BLEPeripheralPort> port_;
};

}  // namespace glimra
