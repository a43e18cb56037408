#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "printer/revodu_ble_device.h"
#include "printer/revodu_ble_serial_cache.h"

namespace glimra {

struct BLEAdvertisement;

// Asks a printer for its serial number; never fails.
using BLESerialLookup =
    std::function<QCoro::Task<std::optional<std::string>>(std::string peripheralID)>;

// What both scanners do with an advertisement: keep it only when it names one of our
// printers, list it with its cached serial, and learn the serial of a printer whose serial
// is not known yet, one lookup per printer at a time.
class BLESerialResolver {
 public:
  // Told of each serial learnt, with the name the printer had when the lookup began.
  using Found = std::function<void(const RevOduBLEDevice& device)>;

  // Without a lookup, serials come only from the cache.
  BLESerialResolver(RevOduBLESerialCache& cache, BLESerialLookup lookup, Found found);
  ~BLESerialResolver();
  BLESerialResolver(const BLESerialResolver&) = delete;
  BLESerialResolver& operator=(const BLESerialResolver&) = delete;

  // The printer an advertisement shows, with its cached serial, or nothing when it is not
  // one of ours.
  std::optional<RevOduBLEDevice> deviceFor(const BLEAdvertisement& advertisement) const;
  // Starts the lookup of a listed printer's serial unless it is known or being looked up.
  void learnSerial(const RevOduBLEDevice& device);

 private:
  QCoro::Task<void> resolve(std::string id, std::string name);

  RevOduBLESerialCache& cache_;
  const BLESerialLookup lookup_;
  const Found found_;
  std::set<std::string> serialResolutionInFlight_;
  // Lookups outlive the scanner that started them; they check this before reporting.
  std::shared_ptr<BLESerialResolver*> self_;
};

}  // namespace glimra
