/*
 * Turns advertisements into printer entries and fetches missing serials with one coroutine per
 * lookup. learnSerial claims the printer's id and starts resolve, which awaits the lookup,
 * releases the id and reports a serial through found_.
 */
#include "printer/ble_serial_resolver.h"

#include "printer/ble_scan_source.h"

namespace glimra {

BLESerialResolver::BLESerialResolver(RevOduBLESerialCache& cache, BLESerialLookup lookup,
                                     Found found)
    : cache_(cache),
      lookup_(std::move(lookup)),
      found_(std::move(found)),
      self_(std::make_shared<BLESerialResolver*>(this)) {}

BLESerialResolver::~BLESerialResolver() {
  *self_ = nullptr;
}

std::optional<RevOduBLEDevice> BLESerialResolver::deviceFor(
    const BLEAdvertisement& advertisement) const {
  auto name = printerName(advertisement.peripheralName, advertisement.localName);
  if (!name) return std::nullopt;
  return RevOduBLEDevice{advertisement.id, std::move(*name), cache_.serial(advertisement.id)};
}

void BLESerialResolver::learnSerial(const RevOduBLEDevice& device) {
  // The insert stands last so that an id is claimed only when a lookup really starts.
  if (device.serial || !lookup_ || !serialResolutionInFlight_.insert(device.id).second) return;
  resolve(device.id, device.name);
}

// Takes copies, because the coroutine can outlive the caller's device.
QCoro::Task<void> BLESerialResolver::resolve(std::string id, std::string name) {
  const std::weak_ptr<BLESerialResolver*> weak = self_;
  const auto serial = co_await lookup_(id);
  const auto alive = weak.lock();
  if (!alive || !*alive) co_return;
  BLESerialResolver& self = **alive;
  self.serialResolutionInFlight_.erase(id);
  // Without a serial the next advertisement tries again.
  if (serial) self.found_(RevOduBLEDevice{id, name, serial});
}

}  // namespace glimra
