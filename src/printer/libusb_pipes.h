#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "printer/usb_pipes.h"
#include "printer/usb_session.h"

struct libusb_device_handle;
struct libusb_transfer;

namespace glimra {

// The printer's pipes over libusb: interface 2 carries commands (endpoints 0x06 out,
// 0x86 in), interface 3 file data (0x04 out, 0x84 in). Transfers are asynchronous libusb
// transfers completed on the session's event thread, so abortAll() can cancel them.
class LibusbPipes final : public UsbPipes {
 public:
  static constexpr int kVendorID = 0x302C;
  static constexpr int kProductID = 0x3101;

  // Opens the printer with this serial number (any printer when empty). Throws
  // PrintTransportError: deviceNotFound, or openFailed naming the interface or endpoint.
  static std::unique_ptr<LibusbPipes> open(const std::string& serial);

  ~LibusbPipes() override;

  void writeJson(const QByteArray& bytes, Timeout timeout) override;
  QByteArray readJson(int maxBytes, Timeout timeout) override;
  void writeData(const QByteArray& bytes, Timeout timeout) override;
  QByteArray readData(int maxBytes, Timeout timeout) override;
  void abortAll() override;

 private:
  LibusbPipes(std::shared_ptr<UsbSession> session, libusb_device_handle* handle);
  QByteArray transfer(unsigned char endpoint, QByteArray buffer, int length, Timeout timeout);

  std::shared_ptr<UsbSession> session_;
  libusb_device_handle* handle_;
  std::set<int> claimed_;
  std::set<int> detached_;
  std::mutex mutex_;
  std::set<libusb_transfer*> inFlight_;
  bool aborted_ = false;
};

}  // namespace glimra
