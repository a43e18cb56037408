#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glimra {

class PrintTransport;

// One printer found on USB, as its descriptors describe it.
struct UsbPrinterInfo {
  std::optional<std::string> serial;  // as the device reports it, untrimmed
  std::string name;                   // the product name, else "RevOdu S1"

  friend bool operator==(const UsbPrinterInfo&, const UsbPrinterInfo&) = default;
};

// Where the controller learns of USB printers: an enumeration, attach and detach
// notifications, and opening a link. Tests put a fake behind it.
class UsbPrinterSource {
 public:
  virtual ~UsbPrinterSource() = default;

  // The attached printers, in the bus's order.
  virtual std::vector<UsbPrinterInfo> enumerate() = 0;
  // Arms notifications of printers coming and going; both run on the main thread. False
  // when the system offers none: printers are then found only by enumerating.
  virtual bool startMonitoring(std::function<void()> attached, std::function<void()> detached) = 0;
  // A link to the printer whose serial number is exactly this text. Throws
  // PrintTransportError (deviceNotFound when none is attached).
  virtual QCoro::Task<std::shared_ptr<PrintTransport>> open(std::string serial) = 0;
};

}  // namespace glimra
