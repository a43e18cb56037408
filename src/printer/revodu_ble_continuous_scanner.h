#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "printer/ble_backend.h"
#include "printer/ble_serial_resolver.h"
#include "printer/revodu_ble_device.h"

namespace glimra {

// Keeps the list of printers advertising recently and reports every change of it. Printers
// drop out of the list when they have not been heard for `freshness`. Main thread only.
class RevOduBLEContinuousScanner final : public QObject, private BLEScanSource::Listener {
 public:
  static constexpr std::chrono::milliseconds kPruneInterval{2000};
  static constexpr std::chrono::milliseconds kFreshness{30000};

  // Scans through Qt Bluetooth, learning serials over short-lived links.
  RevOduBLEContinuousScanner();
  RevOduBLEContinuousScanner(BLEBackend& backend, Clock& clock, RevOduBLESerialCache& cache,
                             BLESerialLookup lookup);
  ~RevOduBLEContinuousScanner() override;

  // Receives the whole list, sorted by name, whenever it changes; always on the main thread.
  std::function<void(const std::vector<RevOduBLEDevice>&)> onUpdate;

  bool isScanning() const { return isScanning_; }
  // Scans from scratch on a fresh central: at once when the radio is on, else as soon as it
  // reports on.
  void start();
  void stop();
  // Scans for every advertisement and starts pruning when it is not running yet.
  void beginScanning();

 private:
  struct Seen {
    RevOduBLEDevice device;
    Clock::TimePoint time;
  };

  void prune();
  void schedulePrune();
  std::vector<RevOduBLEDevice> devices() const;
  void reportLater();
  void report();

  void scanStateChanged(BLEAdapterState state) override;
  void advertised(const BLEAdvertisement& advertisement) override;

  BLEBackend& backend_;
  Clock& clock_;
  std::map<std::string, Seen> lastSeen_;
  std::optional<Clock::TimerId> pruneTimer_;
  bool isScanning_ = false;
  BLESerialResolver resolver_;
  std::unique_ptr<BLEScanSource> source_;
};

}  // namespace glimra
