/*
 * Drives one Bluetooth LE peripheral through Qt and turns Qt's signals into listener calls. The
 * steps build on each other: retrieve creates the controller, connect opens the link,
 * discoverService creates the service object, discoverCharacteristics fills it, and only then can
 * enableNotify and write find their targets. A step called without its prerequisite reports
 * failure through the listener. Three fields (wasConnected_, discovering_ and enablingNotify_)
 * record what is under way, so that a general Qt error reaches the matching callback.
 */
#include "printer/qt_ble_peripheral_port.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QLowEnergyDescriptor>
#include <QMetaObject>

#include "printer/qt_ble_radio.h"

namespace glimra {
namespace {

// Reads the text as hexadecimal, so "FF00" becomes the 16-bit UUID 0xFF00. std::stoul throws on
// text that does not start with a number.
QBluetoothUuid shortUuid(const std::string& text) {
  return QBluetoothUuid(static_cast<quint16>(std::stoul(text, nullptr, 16)));
}

std::string serviceErrorText(QLowEnergyService::ServiceError error) {
  switch (error) {
    case QLowEnergyService::OperationError:
      return "BLE operation not allowed in this state";
    case QLowEnergyService::CharacteristicWriteError:
      return "BLE write failed";
    case QLowEnergyService::DescriptorWriteError:
      return "BLE descriptor write failed";
    case QLowEnergyService::CharacteristicReadError:
      return "BLE read failed";
    case QLowEnergyService::DescriptorReadError:
      return "BLE descriptor read failed";
    // Listed without a text of their own so that they share the general sentence after the switch.
    case QLowEnergyService::NoError:
    case QLowEnergyService::UnknownError:
      break;
  }
  return "BLE service error";
}

}  // namespace

QtBLEPeripheralPort::QtBLEPeripheralPort(Listener& listener)
    : listener_(listener), adapter_(openAdapter()) {
  // Without an adapter there is no object to watch, so the listener gets no state changes from
  // this port.
  if (!adapter_) return;
  QObject::connect(adapter_.get(), &QBluetoothLocalDevice::hostModeStateChanged, this,
                   [this] { listener_.adapterStateChanged(adapterState()); });
}

QtBLEPeripheralPort::~QtBLEPeripheralPort() {
  // Nothing may reach the listener, which is going away with this port.
  if (service_) service_->disconnect(this);
  if (controller_) {
    // The signals are cut before the link is dropped, because disconnecting can itself emit a
    // signal.
    controller_->disconnect(this);
    controller_->disconnectFromDevice();
  }
}

// Queues the call for the event loop, so the listener is not called back while it is still inside
// the method that it called. With this port as the context object, a call still pending when the
// port is destroyed is discarded.
void QtBLEPeripheralPort::later(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

BLEAdapterState QtBLEPeripheralPort::adapterState() const {
  return adapterStateOf(adapter_.get());
}

bool QtBLEPeripheralPort::retrieve(const std::string& address) {
  const QBluetoothAddress remote(QString::fromStdString(address));
  // An address that does not parse leaves an existing controller untouched.
  if (remote.isNull()) return false;
  if (controller_) controller_->deleteLater();
  // BlueZ connects to a Bluetooth LE address directly; no scan is needed first.
  QBluetoothDeviceInfo info(remote, QString(), 0);
  // Marks the device as Low Energy, since the information is built by hand here and not by a scan.
  info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
  controller_ = QLowEnergyController::createCentral(info, this);
  wasConnected_ = false;
  QObject::connect(controller_, &QLowEnergyController::connected, this, [this] {
    wasConnected_ = true;
    listener_.connected();
  });
  QObject::connect(controller_, &QLowEnergyController::disconnected, this, [this] {
    // Only a link that had been up is reported as lost; a failed attempt is reported by
    // controllerFailed.
    if (wasConnected_) listener_.disconnected(std::nullopt);
    wasConnected_ = false;
  });
  QObject::connect(controller_, &QLowEnergyController::errorOccurred, this,
                   &QtBLEPeripheralPort::controllerFailed);
  QObject::connect(controller_, &QLowEnergyController::discoveryFinished, this,
                   &QtBLEPeripheralPort::discoveryFinished);
  return true;
}

// The same Qt error means different things by phase: during service discovery it ends the
// discovery, before the link is up it is a failed connect, and afterwards it is a lost link.
// Discovery is tested first because the link is already up by then.
void QtBLEPeripheralPort::controllerFailed(QLowEnergyController::Error) {
  const std::string text = controller_->errorString().toStdString();
  if (discovering_) {
    discovering_ = false;
    listener_.serviceDiscovered(text, false);
  } else if (!wasConnected_) {
    listener_.connectFailed(text.empty() ? std::nullopt : std::optional(text));
  } else {
    // Cleared before the listener is told, so that a disconnected signal following this error does
    // not report the same loss twice.
    wasConnected_ = false;
    listener_.disconnected(text.empty() ? std::nullopt : std::optional(text));
  }
}

void QtBLEPeripheralPort::connect() {
  if (!controller_) {
    later([this] { listener_.connectFailed(std::nullopt); });
    return;
  }
  controller_->connectToDevice();
}

void QtBLEPeripheralPort::cancelConnection() {
  if (controller_) controller_->disconnectFromDevice();
}

void QtBLEPeripheralPort::discoverService() {
  if (!controller_) {
    later([this] { listener_.serviceDiscovered(std::nullopt, false); });
    return;
  }
  // Set before the request, so that an error raised while it starts is already counted as a
  // discovery failure.
  discovering_ = true;
  controller_->discoverServices();
}

void QtBLEPeripheralPort::discoveryFinished() {
  discovering_ = false;
  const QBluetoothUuid wanted = shortUuid(kServiceUUID);
  // A printer without the wanted service is reported as not found, with no error text, since the
  // discovery itself succeeded.
  if (!controller_->services().contains(wanted)) {
    listener_.serviceDiscovered(std::nullopt, false);
    return;
  }
  if (service_) service_->deleteLater();
  service_ = controller_->createServiceObject(wanted, this);
  if (!service_) {
    listener_.serviceDiscovered(std::nullopt, false);
    return;
  }
  QObject::connect(service_, &QLowEnergyService::stateChanged, this,
                   &QtBLEPeripheralPort::serviceStateChanged);
  QObject::connect(service_, &QLowEnergyService::errorOccurred, this,
                   &QtBLEPeripheralPort::serviceFailed);
  // No error text means that the write was acknowledged; failed writes arrive through
  // serviceFailed.
  QObject::connect(service_, &QLowEnergyService::characteristicWritten, this,
                   [this] { listener_.valueWritten(std::nullopt); });
  QObject::connect(service_, &QLowEnergyService::characteristicChanged, this,
                   [this](const QLowEnergyCharacteristic& changed, const QByteArray& value) {
                     listener_.valueUpdated(uuidText(changed.uuid()), value, std::nullopt);
                   });
  QObject::connect(service_, &QLowEnergyService::descriptorWritten, this, [this] {
    // Taking the UUID out of the field makes each request answer once; a descriptor signal with no
    // request pending is ignored.
    if (const auto uuid = std::exchange(enablingNotify_, std::nullopt)) {
      listener_.notifyStateChanged(*uuid, std::nullopt, true);
    }
  });
  listener_.serviceDiscovered(std::nullopt, true);
}

void QtBLEPeripheralPort::discoverCharacteristics() {
  if (!service_) {
    later([this] { listener_.characteristicsDiscovered("BLE service FF00 not found", {}); });
    return;
  }
  // The result comes later, through serviceStateChanged on success or serviceFailed on error.
  service_->discoverDetails();
}

void QtBLEPeripheralPort::serviceStateChanged(QLowEnergyService::ServiceState state) {
  // The service passes through other states on the way; its characteristics are complete only in
  // this one.
  if (state != QLowEnergyService::RemoteServiceDiscovered) return;
  std::vector<BLECharacteristicInfo> found;
  for (const QLowEnergyCharacteristic& c : service_->characteristics()) {
    const std::string uuid = uuidText(c.uuid());
    // Keeps just the characteristics this port's protocol uses. The list may end up empty and is
    // still reported, so the listener has to check for what it needs.
    if (uuid != kWriteUUID && uuid != kNotifyUUID && uuid != kSecondaryNotifyUUID) continue;
    found.push_back({uuid, static_cast<unsigned>(c.properties().toInt())});
  }
  listener_.characteristicsDiscovered(std::nullopt, std::move(found));
}

void QtBLEPeripheralPort::serviceFailed(QLowEnergyService::ServiceError error) {
  const std::string text = serviceErrorText(error);
  switch (error) {
    case QLowEnergyService::CharacteristicWriteError:
      listener_.valueWritten(text);
      return;
    case QLowEnergyService::DescriptorWriteError:
      // The counterpart of the descriptorWritten handler: whichever comes first takes the UUID and
      // answers the request.
      if (const auto uuid = std::exchange(enablingNotify_, std::nullopt)) {
        listener_.notifyStateChanged(*uuid, text, false);
      }
      return;
    default:
      // Other errors have a waiting callback only while details are being discovered, so the state
      // is checked before reporting.
      if (service_ && service_->state() == QLowEnergyService::RemoteServiceDiscovering) {
        listener_.characteristicsDiscovered(text, {});
      }
      return;
  }
}

// Without a service this gives an invalid characteristic. Callers that test validity have thereby
// also made sure that service_ is set before they use it.
QLowEnergyCharacteristic QtBLEPeripheralPort::characteristic(const std::string& uuid) const {
  if (!service_) return {};
  return service_->characteristic(shortUuid(uuid));
}

void QtBLEPeripheralPort::enableNotify(const std::string& uuid) {
  const QLowEnergyDescriptor config = characteristic(uuid).clientCharacteristicConfiguration();
  if (!config.isValid()) {
    later([this, uuid] {
      listener_.notifyStateChanged(uuid, "BLE notify configuration not found", false);
    });
    return;
  }
  // Stored before the write because the descriptor signals are matched to this field. It holds one
  // UUID, so enable the next characteristic only after the previous answer has arrived.
  enablingNotify_ = uuid;
  service_->writeDescriptor(config, QLowEnergyCharacteristic::CCCDEnableNotification);
}

void QtBLEPeripheralPort::write(const QByteArray& value) {
  const QLowEnergyCharacteristic target = characteristic(kWriteUUID);
  // The controller's state is checked too, because the service object and its characteristics can
  // outlive the link.
  if (!target.isValid() || !controller_ ||
      controller_->state() == QLowEnergyController::UnconnectedState) {
    later([this] { listener_.valueWritten("BLE not connected"); });
    return;
  }
  // Asking for a response is what makes Qt signal the outcome, which becomes valueWritten with or
  // without an error.
  service_->writeCharacteristic(target, value, QLowEnergyService::WriteWithResponse);
}

// A fixed limit that holds only for the write with response used in write(); a write without
// response could not be split this way.
int QtBLEPeripheralPort::maxWriteLength() const {
  // BlueZ splits a write with response into a long write when it exceeds the MTU, so one
  // write may carry an attribute's whole 512 bytes.
  return 512;
}

}  // namespace glimra
