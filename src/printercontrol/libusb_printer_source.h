#pragma once

#include <QObject>
#include <memory>

#include "printercontrol/usb_printer_source.h"

namespace glimra {

class UsbSession;

// USB printers through libusb. Hot-plug callbacks arrive on the USB event thread and are
// only posted on to the main thread, where this object lives.
class LibusbPrinterSource final : public QObject, public UsbPrinterSource {
  Q_OBJECT

 public:
  explicit LibusbPrinterSource(QObject* parent = nullptr);
  ~LibusbPrinterSource() override;

  std::vector<UsbPrinterInfo> enumerate() override;
  bool startMonitoring(std::function<void()> attached, std::function<void()> detached) override;
  QCoro::Task<std::shared_ptr<PrintTransport>> open(std::string serial) override;

  // Main thread: what the event thread saw. Public only for the C callback.
  void deviceArrived();
  void deviceLeft();

 private:
  std::shared_ptr<UsbSession> session_;
  std::function<void()> attached_;
  std::function<void()> detached_;
  bool monitoring_ = false;
  int hotplugHandle_ = 0;
};

}  // namespace glimra
