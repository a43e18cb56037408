/*
 * Lists the supported USB printers, reports plugging and unplugging, and opens a link by serial
 * number. All libusb work goes through the shared session, and without one the list is empty and
 * monitoring does not start. A hot-plug event travels from the libusb callback through a queued
 * call to the object's own thread, where the stored callback runs.
 */
#include "printercontrol/libusb_printer_source.h"

#include <libusb.h>

#include <array>

#include "printer/libusb_pipes.h"
#include "printer/print_transport_error.h"
#include "printer/revodu_usb_transport.h"
#include "printer/usb_session.h"

namespace glimra {
namespace {

constexpr const char* kDefaultProductName = "RevOdu S1";

std::optional<std::string> stringDescriptor(libusb_device_handle* handle, std::uint8_t index) {
  // In USB descriptors, index 0 means the device has no such string.
  if (index == 0) return std::nullopt;
  std::array<unsigned char, 256> text{};
  const int length =
      libusb_get_string_descriptor_ascii(handle, index, text.data(), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
}

int LIBUSB_CALL onHotplug(libusb_context*, libusb_device*, libusb_hotplug_event event, void* user) {
  // The USB event thread: nothing here may touch the controller, only post to it.
  auto* source = static_cast<LibusbPrinterSource*>(user);
  const bool arrived = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED;
  // With the source as context object, Qt drops a call still queued when the source is destroyed.
  QMetaObject::invokeMethod(
      source,
      [source, arrived] {
        if (arrived) {
          source->deviceArrived();
        } else {
          source->deviceLeft();
        }
      },
      Qt::QueuedConnection);
  return 0;  // stay registered
}

}  // namespace

LibusbPrinterSource::LibusbPrinterSource(QObject* parent)
    : QObject(parent), session_(UsbSession::shared()) {}

LibusbPrinterSource::~LibusbPrinterSource() {
  // The callback holds a raw pointer to this object, so it must be gone before the members are;
  // session_ still keeps the context alive here.
  if (monitoring_) libusb_hotplug_deregister_callback(session_->context(), hotplugHandle_);
}

std::vector<UsbPrinterInfo> LibusbPrinterSource::enumerate() {
  std::vector<UsbPrinterInfo> printers;
  if (!session_) return printers;
  libusb_device** devices = nullptr;
  const ssize_t count = libusb_get_device_list(session_->context(), &devices);
  // On failure the count is negative, so the loop is skipped and the list pointer stays null.
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(devices[i], &descriptor) != LIBUSB_SUCCESS) continue;
    if (descriptor.idVendor != LibusbPipes::kVendorID ||
        descriptor.idProduct != LibusbPipes::kProductID) {
      continue;
    }
    UsbPrinterInfo info{std::nullopt, kDefaultProductName};
    libusb_device_handle* handle = nullptr;
    // A printer we may not open (no access rights) is still listed, without its strings.
    if (libusb_open(devices[i], &handle) == LIBUSB_SUCCESS) {
      info.serial = stringDescriptor(handle, descriptor.iSerialNumber);
      info.name = stringDescriptor(handle, descriptor.iProduct).value_or(kDefaultProductName);
      libusb_close(handle);
    }
    printers.push_back(std::move(info));
  }
  // The 1 also drops the list's reference on each device.
  if (devices != nullptr) libusb_free_device_list(devices, 1);
  return printers;
}

bool LibusbPrinterSource::startMonitoring(std::function<void()> attached,
                                          std::function<void()> detached) {
  if (!session_ || monitoring_ || libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) == 0) return false;
  // Stored before registering, so they are in place for the first event.
  attached_ = std::move(attached);
  detached_ = std::move(detached);
  // No flags means that printers already plugged in are not announced; enumerate() finds those.
  const int registered = libusb_hotplug_register_callback(
      session_->context(),
      static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                        LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
      static_cast<libusb_hotplug_flag>(0), LibusbPipes::kVendorID, LibusbPipes::kProductID,
      LIBUSB_HOTPLUG_MATCH_ANY, onHotplug, this, &hotplugHandle_);
  monitoring_ = registered == LIBUSB_SUCCESS;
  return monitoring_;
}

QCoro::Task<std::shared_ptr<PrintTransport>> LibusbPrinterSource::open(std::string serial) {
  // An empty serial would open whichever printer comes first.
  if (serial.empty()) throw PrintTransportError::deviceNotFound();
  co_return RevOduUSBTransport::open(serial);
}

void LibusbPrinterSource::deviceArrived() {
  if (attached_) attached_();
}

void LibusbPrinterSource::deviceLeft() {
  if (detached_) detached_();
}

}  // namespace glimra
