#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

namespace glimra {

// The state of the computer's Bluetooth radio, numbered as the printer link reports it in
// "Bluetooth unavailable (state N)".
enum class BLEAdapterState {
  unknown = 0,
  resetting = 1,
  unsupported = 2,
  unauthorized = 3,
  poweredOff = 4,
  poweredOn = 5,
};

// The property bits of a characteristic as the peripheral declares them.
struct BLEProperty {
  static constexpr unsigned broadcast = 0x01;
  static constexpr unsigned read = 0x02;
  static constexpr unsigned writeWithoutResponse = 0x04;
  static constexpr unsigned write = 0x08;
  static constexpr unsigned notify = 0x10;
  static constexpr unsigned indicate = 0x20;
  static constexpr unsigned authenticatedSignedWrites = 0x40;
  static constexpr unsigned extendedProperties = 0x80;
};

struct BLECharacteristicInfo {
  std::string uuid;  // "FF02" for a 16-bit UUID, else the full UUID in upper case
  unsigned properties = 0;
};

// One printer link's view of the platform's Bluetooth LE central: the radio, and the one
// peripheral it talks to with the printer's service FF00 and its characteristics FF02
// (written with response), FF01 and FF03 (notifying). Requests return at once; their
// outcomes arrive later through the Listener, on the main thread. A port may tell its
// listener of an outcome from within the request itself.
class BLEPeripheralPort {
 public:
  using Error = std::optional<std::string>;  // the platform's error text, when it failed

  class Listener {
   public:
    virtual void adapterStateChanged(BLEAdapterState state) = 0;
    virtual void connected() = 0;
    virtual void connectFailed(Error error) = 0;
    virtual void disconnected(Error error) = 0;
    virtual void serviceDiscovered(Error error, bool found) = 0;
    virtual void characteristicsDiscovered(Error error,
                                           std::vector<BLECharacteristicInfo> characteristics) = 0;
    virtual void notifyStateChanged(const std::string& uuid, Error error, bool isNotifying) = 0;
    virtual void valueWritten(Error error) = 0;
    virtual void valueUpdated(const std::string& uuid, const QByteArray& value, Error error) = 0;

   protected:
    ~Listener() = default;
  };

  static constexpr const char* kServiceUUID = "FF00";
  static constexpr const char* kWriteUUID = "FF02";
  static constexpr const char* kNotifyUUID = "FF01";
  static constexpr const char* kSecondaryNotifyUUID = "FF03";

  virtual ~BLEPeripheralPort() = default;

  virtual BLEAdapterState adapterState() const = 0;
  // Takes the peripheral with this Bluetooth address as the one to talk to; false when the
  // platform cannot reach it without a scan.
  virtual bool retrieve(const std::string& address) = 0;
  virtual void connect() = 0;
  virtual void cancelConnection() = 0;
  // Looks for service FF00; then, once found, for its characteristics.
  virtual void discoverService() = 0;
  virtual void discoverCharacteristics() = 0;
  virtual void enableNotify(const std::string& uuid) = 0;
  // Writes one value to FF02, with response.
  virtual void write(const QByteArray& value) = 0;
  // The most bytes one write with response may carry on the current connection.
  virtual int maxWriteLength() const = 0;
};

}  // namespace glimra
