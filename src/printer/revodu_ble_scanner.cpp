/*
 * Runs one timed scan and completes a single waiting caller with the result. scan() arms the wait,
 * advertisements and learned serials fill devices_, and finish() stops everything and resumes the
 * caller. The scan time, the overall limit, a radio that goes off and an outside call all end in
 * finish().
 */
#include "printer/revodu_ble_scanner.h"

namespace glimra {

RevOduBLEScanner::RevOduBLEScanner(BLEBackend& backend, Clock& clock, RevOduBLESerialCache& cache,
                                   BLESerialLookup lookup)
    : clock_(clock),
      resolver_(
          cache, std::move(lookup),
          [this](const RevOduBLEDevice& found) {
            // The name seen last is kept, since an advertisement may have changed it while the
            // lookup ran.
            const auto known = devices_.find(found.id);
            const std::string name = known != devices_.end() ? known->second.name : found.name;
            devices_.insert_or_assign(found.id, RevOduBLEDevice{found.id, name, found.serial});
          }),
      source_(backend.makeScanSource(*this)) {}

RevOduBLEScanner::~RevOduBLEScanner() {
  stopTimers();
}

void RevOduBLEScanner::stopTimers() {
  if (timeoutTimer_) clock_.stop(*std::exchange(timeoutTimer_, std::nullopt));
  if (limitTimer_) clock_.stop(*std::exchange(limitTimer_, std::nullopt));
}

QCoro::Task<std::vector<RevOduBLEDevice>> RevOduBLEScanner::scan(Clock::Duration timeout,
                                                                 Clock::Duration limit) {
  // Armed before anything can call finish(), which hands over the list only to an armed wait.
  auto devices = continuation_.arm();
  limitTimer_ = clock_.schedule(limit, [this] {
    // The timer has fired, so its id is dropped before finish() reaches stopTimers().
    limitTimer_.reset();
    finish();
  });
  const BLEAdapterState state = source_->adapterState();
  if (state == BLEAdapterState::poweredOn) {
    begin(timeout);
  } else if (state != BLEAdapterState::unknown && state != BLEAdapterState::resetting) {
    finish();  // the radio is off or missing: report what there is, nothing
  }
  co_return co_await devices;
}

void RevOduBLEScanner::begin(Clock::Duration timeout) {
  source_->startScan(false);
  // The radio can report on again during a scan; the new time then replaces the old one instead of
  // running beside it.
  if (timeoutTimer_) clock_.stop(*timeoutTimer_);
  timeoutTimer_ = clock_.schedule(timeout, [this] {
    timeoutTimer_.reset();
    finish();
  });
}

void RevOduBLEScanner::finish() {
  source_->stopScan();
  stopTimers();
  // Whichever end comes first takes the wait, and later ones stop here.
  if (!continuation_.isArmed()) return;
  std::vector<RevOduBLEDevice> list;
  list.reserve(devices_.size());
  for (const auto& [id, device] : devices_) list.push_back(device);
  sortByName(list);
  continuation_.resume(std::move(list));
}

void RevOduBLEScanner::scanStateChanged(BLEAdapterState state) {
  if (state == BLEAdapterState::unknown || state == BLEAdapterState::resetting) return;
  if (state == BLEAdapterState::poweredOn && continuation_.isArmed()) {
    // The limit set in scan() keeps running, so it can cut this time short.
    begin(kAfterRadioTimeout);
    return;
  }
  finish();
}

void RevOduBLEScanner::advertised(const BLEAdvertisement& advertisement) {
  const auto device = resolver_.deviceFor(advertisement);
  if (!device) return;
  devices_.insert_or_assign(device->id, *device);
  // The printer is listed before its serial is asked for. If the scan ends first, it is handed
  // back without one.
  resolver_.learnSerial(*device);
}

}  // namespace glimra
