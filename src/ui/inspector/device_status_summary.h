#pragma once

#include <QString>
#include <vector>

#include "printer/discovered_device.h"
#include "state/print_queue_model.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"

namespace glimra {

// One entry per physical printer: devices sharing a serial number (one printer over USB and
// Bluetooth LE) count once, the USB entry kept; sorted by name, devices with a blank key last.
std::vector<DiscoveredDevice> uniquePrinters(const std::vector<DiscoveredDevice>& devices);

// What the printer status pill says about the printers and the queue.
struct DeviceStatusSummary {
  int activeJobCount = 0;     // running jobs
  int readyPrinterCount = 0;  // unique selectable printers running no job
  bool hasFailedJob = false;
  bool isScanning = false;

  static DeviceStatusSummary of(const std::vector<DiscoveredDevice>& selectablePrinters,
                                const std::vector<PrintQueueJob>& queue, bool isScanning);

  QString titleText() const;
  QString helpText() const;
  Color statusColor(Appearance appearance) const;
};

}  // namespace glimra
