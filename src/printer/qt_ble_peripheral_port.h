/*
 * Declares the link to one peripheral as a port with requests on one side and a Listener on the
 * other. RevOduBLETransport calls the port interface in the order retrieve, connect,
 * discoverService, discoverCharacteristics, enableNotify, write. The private handlers take the
 * state and error types of Qt's controller and service, the two objects that carry the link.
 */
#pragma once

#include <QBluetoothLocalDevice>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "printer/ble_peripheral_port.h"

namespace glimra {

// The peripheral port over Qt Bluetooth (BlueZ): a QLowEnergyController for the printer's
// address and a QLowEnergyService for FF00. Main thread only.
class QtBLEPeripheralPort final : public QObject, public BLEPeripheralPort {
 public:
  explicit QtBLEPeripheralPort(Listener& listener);
  ~QtBLEPeripheralPort() override;

  BLEAdapterState adapterState() const override;
  bool retrieve(const std::string& address) override;
  void connect() override;
  void cancelConnection() override;
  void discoverService() override;
  void discoverCharacteristics() override;
  void enableNotify(const std::string& uuid) override;
  void write(const QByteArray& value) override;
  int maxWriteLength() const override;

 private:
  void controllerFailed(QLowEnergyController::Error error);
  void discoveryFinished();
  void serviceStateChanged(QLowEnergyService::ServiceState state);
  void serviceFailed(QLowEnergyService::ServiceError error);
  QLowEnergyCharacteristic characteristic(const std::string& uuid) const;
  void later(std::function<void()> call);

  // Held by reference and not owned, so the listener has to outlive the port.
  Listener& listener_;
  std::unique_ptr<QBluetoothLocalDevice> adapter_;  // none without BlueZ
  // A QPointer does not own its object and reads null once that object is destroyed, so test it
  // before use.
  QPointer<QLowEnergyController> controller_;
  QPointer<QLowEnergyService> service_;
  bool wasConnected_ = false;
  bool discovering_ = false;
  std::optional<std::string> enablingNotify_;
};

}  // namespace glimra
