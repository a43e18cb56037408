/*
 * Turns a stream of advertisements into a live printer list. Each one refreshes a time stamp in
 * lastSeen_, a repeating timer removes entries that have gone quiet, and the resolver adds serials
 * when they are learned. Changes go out through onUpdate, directly from timer and resolver
 * callbacks but queued when they come from the scan source.
 */
#include "printer/revodu_ble_continuous_scanner.h"

#include <QMetaObject>

#include "printer/revodu_ble_transport.h"

namespace glimra {

RevOduBLEContinuousScanner::RevOduBLEContinuousScanner()
    : RevOduBLEContinuousScanner(
          BLEBackend::system(), Clock::system(), RevOduBLESerialCache::shared(),
          [](std::string id) { return RevOduBLETransport::serialNumber(std::move(id)); }) {}

RevOduBLEContinuousScanner::RevOduBLEContinuousScanner(BLEBackend& backend, Clock& clock,
                                                       RevOduBLESerialCache& cache,
                                                       BLESerialLookup lookup)
    : backend_(backend),
      clock_(clock),
      resolver_(cache, std::move(lookup),
                [this](const RevOduBLEDevice& found) {
                  // The printer may have been pruned meanwhile: it comes back with its serial.
                  const auto known = lastSeen_.find(found.id);
                  // The list may hold a newer name than the one the lookup started with, so the
                  // listed name wins.
                  const std::string name =
                      known != lastSeen_.end() ? known->second.device.name : found.name;
                  lastSeen_.insert_or_assign(
                      found.id, Seen{RevOduBLEDevice{found.id, name, found.serial}, clock_.now()});
                  report();
                }),
      source_(backend.makeScanSource(*this)) {}

RevOduBLEContinuousScanner::~RevOduBLEContinuousScanner() {
  if (pruneTimer_) clock_.stop(*pruneTimer_);
}

void RevOduBLEContinuousScanner::beginScanning() {
  source_->startScan(true);
  // The radio may report on again while pruning runs; a second chain of timers must not start.
  if (!pruneTimer_) schedulePrune();
}

void RevOduBLEContinuousScanner::schedulePrune() {
  pruneTimer_ = clock_.schedule(kPruneInterval, [this] {
    // The next round is scheduled before pruning, because prune() may call onUpdate and the
    // handler may call stop(). In this order stop() finds the new timer and cancels it.
    schedulePrune();
    prune();
  });
}

void RevOduBLEContinuousScanner::stop() {
  isScanning_ = false;
  source_->stopScan();
  if (pruneTimer_) clock_.stop(*std::exchange(pruneTimer_, std::nullopt));
}

void RevOduBLEContinuousScanner::start() {
  stop();
  source_ = backend_.makeScanSource(*this);
  // Set before the radio is looked at: if it is still unknown or resetting, a later poweredOn
  // starts the scan only when this flag is true.
  isScanning_ = true;
  const BLEAdapterState state = source_->adapterState();
  if (state == BLEAdapterState::poweredOn) {
    beginScanning();
  } else if (state != BLEAdapterState::unknown && state != BLEAdapterState::resetting) {
    scanStateChanged(state);  // a radio that is off or missing reports no printers
  }
}

void RevOduBLEContinuousScanner::prune() {
  const Clock::TimePoint cutOff = clock_.now() - kFreshness;
  // At second 100 the cut-off is second 70: a printer heard exactly then stays, an older one goes.
  // With a check every 2 s, a silent printer can stay listed for about 32 s.
  const auto removed =
      std::erase_if(lastSeen_, [cutOff](const auto& entry) { return entry.second.time < cutOff; });
  if (removed > 0) report();
}

std::vector<RevOduBLEDevice> RevOduBLEContinuousScanner::devices() const {
  std::vector<RevOduBLEDevice> list;
  list.reserve(lastSeen_.size());
  // The map runs in id order and the sort is stable, so printers of equal name are listed by id.
  for (const auto& [id, seen] : lastSeen_) list.push_back(seen.device);
  sortByName(list);
  return list;
}

void RevOduBLEContinuousScanner::report() {
  if (onUpdate) onUpdate(devices());
}

void RevOduBLEContinuousScanner::reportLater() {
  // The list as it is now, delivered from the event loop; dropped with the scanner.
  QMetaObject::invokeMethod(
      this,
      [this, list = devices()] {
        if (onUpdate) onUpdate(list);
      },
      Qt::QueuedConnection);
}

void RevOduBLEContinuousScanner::scanStateChanged(BLEAdapterState state) {
  // These states are passing ones, so the list is kept until the radio settles.
  if (state == BLEAdapterState::unknown || state == BLEAdapterState::resetting) return;
  if (state == BLEAdapterState::poweredOn && isScanning_) {
    beginScanning();
    return;
  }
  lastSeen_.clear();
  reportLater();
}

void RevOduBLEContinuousScanner::advertised(const BLEAdvertisement& advertisement) {
  const auto device = resolver_.deviceFor(advertisement);
  if (!device) return;
  const auto previous = lastSeen_.find(device->id);
  // Only id, name and serial are compared. A repeated advertisement renews the time without a
  // report.
  const bool changed = previous == lastSeen_.end() || !(previous->second.device == *device);
  lastSeen_.insert_or_assign(device->id, Seen{*device, clock_.now()});
  if (changed) reportLater();
  // Asked after the entry is stored, so the resolver's callback can find the printer's listed
  // name.
  resolver_.learnSerial(*device);
}

}  // namespace glimra
