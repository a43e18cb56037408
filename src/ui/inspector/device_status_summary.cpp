/*
 * Boils the discovered printers and the print queue down to two counts and two flags, then turns
 * those into the pill's words and colour. Printers are first reduced to one entry each, so that
 * one reachable in two ways is not counted as two. The text and colour methods read nothing but
 * the finished summary, so they agree with one another for the same summary.
 */
#include "ui/inspector/device_status_summary.h"

#include <algorithm>
#include <map>

#include "printercontrol/device_naming.h"

namespace glimra {

// The key is the serial number, or the id where there is none, trimmed and lower-cased, so " AB1"
// and "ab1" are the same printer. Blank keys identify nothing, so those devices are all kept and
// never merged.
std::vector<DiscoveredDevice> uniquePrinters(const std::vector<DiscoveredDevice>& devices) {
  using Transport = DiscoveredDevice::Transport;
  std::vector<DiscoveredDevice> keyed;
  std::map<QString, std::size_t> byKey;
  std::vector<DiscoveredDevice> unkeyed;
  for (const DiscoveredDevice& device : devices) {
    const QString key =
        QString::fromStdString(device.serial ? *device.serial : device.id).trimmed().toLower();
    if (key.isEmpty()) {
      unkeyed.push_back(device);
      continue;
    }
    const auto seen = byKey.find(key);
    if (seen == byKey.end()) {
      byKey.emplace(key, keyed.size());
      keyed.push_back(device);
    } else if (keyed[seen->second].transport == Transport::ble &&
               device.transport == Transport::usb) {
      // Overwriting in place keeps the positions stored in byKey valid; for the same reason the
      // sort waits until the loop is done. In other pairings the first entry seen stays.
      keyed[seen->second] = device;
    }
  }
  sortDiscoveredDevices(keyed);
  keyed.insert(keyed.end(), unkeyed.begin(), unkeyed.end());
  return keyed;
}

// Running jobs are counted over the whole queue, while a single failed job is enough to set the
// flag. A printer is ready when no running job carries its id; waiting jobs do not make it busy.
DeviceStatusSummary DeviceStatusSummary::of(const std::vector<DiscoveredDevice>& selectablePrinters,
                                            const std::vector<PrintQueueJob>& queue,
                                            bool isScanning) {
  DeviceStatusSummary summary;
  summary.isScanning = isScanning;
  for (const PrintQueueJob& job : queue) {
    if (job.status == PrintQueueStatus::running) ++summary.activeJobCount;
    if (job.status == PrintQueueStatus::error) summary.hasFailedJob = true;
  }
  for (const DiscoveredDevice& printer : uniquePrinters(selectablePrinters)) {
    const bool busy = std::any_of(queue.begin(), queue.end(), [&](const PrintQueueJob& job) {
      return job.status == PrintQueueStatus::running && job.printer.id == printer.id;
    });
    if (!busy) ++summary.readyPrinterCount;
  }
  return summary;
}

// Zero counts are left out: scanning with one job and two ready printers reads "SCANNING · 1
// ACTIVE · 2 READY", and without the job "SCANNING · 2 READY". helpText() keeps both counts, zero
// or not.
QString DeviceStatusSummary::titleText() const {
  if (activeJobCount == 0 && readyPrinterCount == 0) {
    return isScanning ? QStringLiteral("Scanning\u2026").toUpper()
                      : QStringLiteral("NOT CONNECTED");
  }
  QStringList parts;
  if (isScanning) parts << QStringLiteral("scanning");
  if (activeJobCount > 0) parts << QStringLiteral("%1 active").arg(activeJobCount);
  if (readyPrinterCount > 0) parts << QStringLiteral("%1 ready").arg(readyPrinterCount);
  return parts.join(QStringLiteral(" \u00B7 ")).toUpper();
}

QString DeviceStatusSummary::helpText() const {
  const bool idle = activeJobCount == 0 && readyPrinterCount == 0;
  if (idle) return isScanning ? QStringLiteral("Scanning\u2026") : QStringLiteral("NOT CONNECTED");
  const QString counts =
      QStringLiteral("%1 active \u00B7 %2 ready").arg(activeJobCount).arg(readyPrinterCount);
  return isScanning ? QStringLiteral("Scanning \u00B7 ") + counts : counts;
}

// The order of the tests is the priority: a failed job shows red even during a scan or while other
// jobs run.
Color DeviceStatusSummary::statusColor(Appearance appearance) const {
  if (hasFailedJob) return Color::signalRed();
  if (isScanning) return Color::cmyCyan();
  if (activeJobCount > 0) return Color::cmyMagenta();
  if (readyPrinterCount > 0) {
    return appearance == Appearance::dark ? Color::cmyCyan() : Color::cmyMagenta();
  }
  return Color::themeTextMuted();
}

}  // namespace glimra
