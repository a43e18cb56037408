#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "printer/ble_backend.h"
#include "printer/ble_serial_resolver.h"
#include "printer/revodu_ble_device.h"
#include "printer/wait_slot.h"

namespace glimra {

// Collects the printers advertising during a fixed time and hands the list back once,
// sorted by name. Used to find a printer when no address is known. Main thread only.
class RevOduBLEScanner final : private BLEScanSource::Listener {
 public:
  // A scan that had to wait for the radio runs this long once it is on, whatever was asked.
  static constexpr std::chrono::milliseconds kAfterRadioTimeout{5000};

  // Without a lookup, printers are listed with their cached serials only.
  RevOduBLEScanner(BLEBackend& backend, Clock& clock, RevOduBLESerialCache& cache,
                   BLESerialLookup lookup);
  ~RevOduBLEScanner();

  // Scans for `timeout` and gives the printers found; never fails. Gives what it has after
  // `limit` at the latest, whatever the radio does meanwhile.
  QCoro::Task<std::vector<RevOduBLEDevice>> scan(Clock::Duration timeout, Clock::Duration limit);
  // Stops the scan and hands the list to a waiting caller. A second call only stops again.
  void finish();

 private:
  void begin(Clock::Duration timeout);
  void stopTimers();

  void scanStateChanged(BLEAdapterState state) override;
  void advertised(const BLEAdvertisement& advertisement) override;

  Clock& clock_;
  WaitSlot<std::vector<RevOduBLEDevice>> continuation_;
  std::map<std::string, RevOduBLEDevice> devices_;
  BLESerialResolver resolver_;
  std::optional<Clock::TimerId> timeoutTimer_;
  std::optional<Clock::TimerId> limitTimer_;
  std::unique_ptr<BLEScanSource> source_;
};

}  // namespace glimra
